import { describe, expect, it } from 'vitest';
import { moduleParId } from '../model/catalogue';
import {
  lienWhatsApp,
  ouvrirWhatsApp,
  partagerFicheWhatsApp,
  resumeWhatsApp,
  type OuvertureLien,
} from './partageWhatsApp';

const caisse = moduleParId('module5');
const structure = { nomOrganisme: 'Cabinet Espoir', devise: 'FCFA' };

function ouverture(pont: boolean, echec = false) {
  const appels: string[] = [];
  const o: OuvertureLien = {
    pontDisponible: () => pont,
    invoquer: async (nom, args) => {
      if (echec) throw new Error('commande inconnue');
      appels.push(`${nom} ${String(args.url)}`);
    },
    ouvrirOnglet: (url) => void appels.push(`onglet ${url}`),
  };
  return { o, appels };
}

describe('récapitulatif WhatsApp', () => {
  it('titre en gras, champs non vides dans l’ordre, montants formatés (0 compris)', () => {
    const texte = resumeWhatsApp(
      caisse,
      {
        numero_recu: 'REC-1',
        patient_nom: '   ',
        acte_facture: 'Soins & suivi\nJour 2',
        montant_total: 0,
        montant_verse: 45000,
      },
      structure,
    );
    expect(texte).toBe(
      '*Cabinet Espoir — Facture médicale*\n- N° reçu / facture : REC-1\n- Acte ou soin facturé : Soins & suivi\nJour 2\n- Montant total : 0 FCFA\n- Montant encaissé : 45\u00a0000 FCFA',
    );
  });

  it('lien : chiffres seuls du numéro, texte encodé (accents, sauts de ligne, « & ») ; sans numéro, WhatsApp demande le contact', () => {
    expect(lienWhatsApp('Élodie & co\nok', '+242 06-12')).toBe(
      'https://wa.me/2420612?text=%C3%89lodie%20%26%20co%0Aok',
    );
    expect(lienWhatsApp('x', 'aucun')).toBe('https://wa.me/?text=x');
    const url = new URL(lienWhatsApp('Élodie & co\nok', '1'));
    expect(url.searchParams.get('text')).toBe('Élodie & co\nok');
  });

  it.each([
    ['bureau', true, false, /^ouvrir_url_externe https:\/\/wa\.me\//],
    ['bureau, commande en échec', true, true, /^onglet https:\/\/wa\.me\//],
    ['navigateur', false, false, /^onglet https:\/\/wa\.me\//],
  ])('%s', async (_, pont, echec, attendu) => {
    const { o, appels } = ouverture(pont, echec);
    await ouvrirWhatsApp('x', '', o);
    expect(appels).toHaveLength(1);
    expect(appels[0]).toMatch(attendu);
  });

  it('partager renvoie le message de la barre', async () => {
    const { o } = ouverture(false);
    expect(await partagerFicheWhatsApp(caisse, { numero_recu: 'R' }, structure, o)).toBe(
      'WhatsApp ouvert avec le récapitulatif de la fiche.',
    );
  });
});
