import { describe, expect, it } from 'vitest';
import type { Compte } from '../store';
import { fusionnerInvitations, SuiviComptes } from './fusion';
import type { Invitation } from './invitations';

const compte = (id: string, extra: Partial<Compte> = {}): Compte => ({
  id,
  identifiant: id,
  nom_affiche: id,
  nom_complet: id,
  role: 'operateur',
  sel_hex: 'aa',
  pin_hash_hex: 'p1',
  mot_de_passe_hash_hex: 'm1',
  actif: true,
  premier_acces: true,
  cree_le: '2026-01-01T00:00:00.000Z',
  ...extra,
});
const PERSONNALISE = { sel_hex: 'bb', pin_hash_hex: 'p2', mot_de_passe_hash_hex: 'm2', premier_acces: false };

describe('SuiviComptes', () => {
  it('sans changement local, la ligne de l’hôte remplace celle du principal', () => {
    const s = new SuiviComptes();
    const ecrits = s.fusionner(s.debutTirage(), [compte('a', PERSONNALISE), compte('b')], [compte('a'), compte('b')]);
    expect(ecrits).toEqual([compte('a', PERSONNALISE)]);
  });

  it('une révocation du principal que l’hôte n’a pas prise survit, les nouveaux secrets arrivent', () => {
    const s = new SuiviComptes();
    s.changementLocal('a', ['actif']);
    const lecture = s.lectureAvantPublication();
    s.publie(lecture); // ignored by the host, which held a first access
    const ecrits = s.fusionner(s.debutTirage(), [compte('a', PERSONNALISE)], [compte('a', { actif: false })]);
    expect(ecrits).toEqual([compte('a', { ...PERSONNALISE, actif: false })]);
    expect(s.enAttenteDe('a')).toBe(true);
    // Published again, then a pull with no account change on the host: confirmed.
    s.publie(s.lectureAvantPublication());
    expect(s.fusionner(s.debutTirage(), null, [])).toEqual([]);
    expect(s.enAttenteDe('a')).toBe(false);
  });

  it('une réactivation en attente l’emporte sur la copie révoquée de l’hôte', () => {
    const s = new SuiviComptes();
    s.changementLocal('a', ['actif']);
    expect(s.fusionner(s.debutTirage(), [compte('a', { actif: false })], [compte('a')])).toEqual([]);
  });

  it('sans suivi (page rechargée), une révocation locale n’est jamais défaite par l’hôte', () => {
    const s = new SuiviComptes();
    expect(s.fusionner(s.debutTirage(), [compte('a')], [compte('a', { actif: false })])).toEqual([]);
  });

  it('un tirage commencé avant la fin de la publication ne confirme rien', () => {
    const s = new SuiviComptes();
    s.changementLocal('a', ['actif']);
    const lecture = s.lectureAvantPublication();
    const debut = s.debutTirage();
    s.publie(lecture);
    s.fusionner(debut, null, []);
    expect(s.enAttenteDe('a')).toBe(true);
  });

  it('un changement fait après la lecture de la publication reste en attente', () => {
    const s = new SuiviComptes();
    const lecture = s.lectureAvantPublication();
    s.changementLocal('a', ['actif']);
    s.publie(lecture);
    s.fusionner(s.debutTirage(), null, []);
    expect(s.enAttenteDe('a')).toBe(true);
  });
});

const inv = (code: string, statut: string, cree_le = '2026-01-01T00:00:00.000Z'): Invitation =>
  ({ code, collaborateur_id: 'c', cree_le, statut }) as Invitation;

describe('fusionnerInvitations', () => {
  it.each([
    ['l’hôte fait avancer le statut', [inv('1', 'active')], [inv('1', 'reservee')], ['reservee']],
    ['le principal a déjà consommé', [inv('1', 'consommee')], [inv('1', 'reservee')], ['consommee']],
    ['expirée sur l’hôte', [inv('1', 'reservee')], [inv('1', 'expiree')], ['expiree']],
    [
      'invitation inconnue de l’hôte gardée',
      [inv('2', 'active'), inv('1', 'active')],
      [inv('1', 'consommee')],
      ['active', 'consommee'],
    ],
    ['même code, autre création : distinctes', [inv('1', 'active', 'x')], [inv('1', 'consommee', 'y')], ['active']],
    [
      'ce que l’hôte seul garde ne revient pas',
      [inv('1', 'active')],
      [inv('1', 'active'), inv('0', 'active')],
      ['active'],
    ],
    ['éléments illisibles ignorés', [inv('1', 'active')], [null, 3, { statut: 'x' }], ['active']],
  ])('%s', (_nom, locales, distantes, statuts) => {
    expect(fusionnerInvitations(locales, distantes).map((i) => i.statut)).toEqual(statuts);
  });
});
