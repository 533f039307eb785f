// The shell's navigation pieces: side bar, modules drawer, "Plus" drawer, bottom bar and
// contextual bar. Every entry closes both drawers (the navigation does it).
import type { ComponentChildren } from 'preact';
import { useEffect, useRef } from 'preact/hooks';
import { MODULES } from '../../model/catalogue';
import type { Droits } from '../../store/types';
import { Icone } from '../composants/Icone';
import type { IdEcran } from '../contexte';
import { outilsBarreLaterale, outilsTiroirModules, outilsTiroirPlus, type EntreeMenu } from '../navigation/menus';
import type { Theme } from '../affichage/theme';

export interface Actions {
  ouvrirEcran(ecran: IdEcran, reset?: boolean): void;
  ouvrirModule(moduleId: string): void;
}

interface Position {
  ecran: IdEcran;
  moduleId: string;
}

const actifEcran = (pos: Position, ecran: IdEcran) => pos.ecran === ecran;
const actifModule = (pos: Position, id: string) => pos.ecran === 'module' && pos.moduleId === id;

function Entree(props: {
  actif: boolean;
  icone: string;
  libelle: string;
  titre?: string;
  onClick: () => void;
  classe?: string;
  children?: ComponentChildren;
}) {
  return (
    <button
      type="button"
      class={`korval-entree ${props.actif ? 'korval-actif' : ''} ${props.classe ?? ''}`}
      aria-current={props.actif ? 'page' : undefined}
      title={props.titre}
      onClick={props.onClick}
    >
      <Icone nom={props.icone} />
      <span class="korval-entree-libelle">{props.libelle}</span>
      {props.children}
    </button>
  );
}

export function BarreLaterale(props: {
  position: Position;
  complete: boolean;
  droits: Droits;
  secondaire: boolean;
  actions: Actions;
}) {
  const { position, complete, actions } = props;
  const ouvrir = (e: EntreeMenu) => actions.ouvrirEcran(e.ecran, e.reset);
  return (
    <nav
      id="korval-barre-laterale"
      class={`korval-barre-laterale non-imprimable ${complete ? 'complete' : 'etroite'}`}
      aria-label="Navigation principale"
    >
      <Entree
        actif={actifEcran(position, 'accueil')}
        icone="accueil"
        libelle="Accueil"
        onClick={() => actions.ouvrirEcran('accueil')}
      />
      <div class="korval-separateur" />
      {MODULES.map((m) => (
        <Entree
          key={m.id}
          actif={actifModule(position, m.id)}
          icone={m.icone}
          libelle={complete ? m.nom : m.nomCourt}
          titre={m.nom}
          onClick={() => actions.ouvrirModule(m.id)}
        />
      ))}
      <div class="korval-separateur" />
      {outilsBarreLaterale(props.droits, props.secondaire).map((e) => (
        <Entree
          key={e.ecran}
          actif={actifEcran(position, e.ecran)}
          icone={e.icone}
          libelle={e.libelle}
          titre={e.libelle}
          onClick={() => ouvrir(e)}
        />
      ))}
    </nav>
  );
}

function Section({ titre, children }: { titre: string; children: ComponentChildren }) {
  const id = `section-${titre.replace(/[^a-z]/gi, '').toLowerCase()}`;
  return (
    <section class="korval-tiroir-section" aria-labelledby={id}>
      <h2 id={id} class="korval-tiroir-titre">
        {titre}
      </h2>
      {children}
    </section>
  );
}

interface ProprietesTiroir {
  position: Position;
  droits: Droits;
  secondaire: boolean;
  theme: Theme;
  actions: Actions;
  onTheme: () => void;
  onVerrouiller: () => void;
  onFermer: () => void;
}

/**
 * An open drawer takes the focus (its first entry) and gives it back to the button that opens
 * it when it closes; Escape closes it wherever the focus is, the drawer having no backdrop.
 */
function useTiroir(onFermer: () => void, idTiroir: string) {
  const ref = useRef<HTMLDivElement>(null);
  const fermer = useRef(onFermer);
  fermer.current = onFermer;
  useEffect(() => {
    ref.current?.querySelector<HTMLElement>('button')?.focus();
    const surEchap = (e: KeyboardEvent) => {
      if (e.key !== 'Escape' || e.defaultPrevented) return;
      e.preventDefault();
      fermer.current();
      // Its toggle keeps the focus when it closes it; an entry leaves for another screen.
      document.querySelector<HTMLElement>(`[aria-controls="${idTiroir}"]`)?.focus();
    };
    window.addEventListener('keydown', surEchap);
    return () => window.removeEventListener('keydown', surEchap);
  }, [idTiroir]);
  return ref;
}

function EntreesSession(p: ProprietesTiroir & { court: boolean }) {
  return (
    <>
      <Entree
        actif={false}
        icone={p.theme === 'clair' ? 'mode-sombre' : 'mode-clair'}
        libelle={p.theme === 'clair' ? 'Mode sombre' : 'Mode clair'}
        onClick={p.onTheme}
      />
      <Entree
        actif={false}
        classe="destructif"
        icone={p.secondaire ? 'deconnexion' : 'cadenas'}
        libelle={p.secondaire ? 'Déconnexion Wi-Fi' : p.court ? 'Verrouiller' : 'Verrouiller la session'}
        onClick={p.onVerrouiller}
      />
    </>
  );
}

export function TiroirModules(p: ProprietesTiroir) {
  const { position, actions } = p;
  const ref = useTiroir(p.onFermer, 'korval-tiroir-modules');
  return (
    <div
      ref={ref}
      id="korval-tiroir-modules"
      class="korval-tiroir korval-tiroir-modules non-imprimable"
      role="region"
      aria-label="Menu principal"
    >
      <Section titre="Navigation">
        <Entree
          actif={actifEcran(position, 'accueil')}
          icone="accueil"
          libelle="Tableau de bord"
          onClick={() => actions.ouvrirEcran('accueil', true)}
        />
      </Section>
      <Section titre="Modules métier">
        {MODULES.map((m) => (
          <Entree
            key={m.id}
            actif={actifModule(position, m.id)}
            icone={m.icone}
            libelle={m.nom}
            onClick={() => actions.ouvrirModule(m.id)}
          />
        ))}
      </Section>
      <Section titre="Administration & Outils">
        {outilsTiroirModules(p.droits, p.secondaire).map((e) => (
          <Entree
            key={e.ecran}
            actif={actifEcran(position, e.ecran)}
            icone={e.icone}
            libelle={e.libelle}
            onClick={() => actions.ouvrirEcran(e.ecran, e.reset)}
          />
        ))}
      </Section>
      <Section titre="Session & Affichage">
        <EntreesSession {...p} court={false} />
      </Section>
    </div>
  );
}

export function TiroirPlus(p: ProprietesTiroir) {
  const { position, actions } = p;
  const ref = useTiroir(p.onFermer, 'korval-tiroir-plus');
  return (
    <div
      ref={ref}
      id="korval-tiroir-plus"
      class="korval-tiroir korval-tiroir-plus non-imprimable"
      role="region"
      aria-label="Plus"
    >
      <Section titre="Autres modules">
        {MODULES.slice(3).map((m) => (
          <Entree
            key={m.id}
            actif={actifModule(position, m.id)}
            icone={m.icone}
            libelle={m.nom}
            onClick={() => actions.ouvrirModule(m.id)}
          />
        ))}
      </Section>
      <Section titre="Administration & Outils">
        {outilsTiroirPlus(p.droits, p.secondaire).map((e) => (
          <Entree
            key={e.ecran}
            actif={actifEcran(position, e.ecran)}
            icone={e.icone}
            libelle={e.libelle}
            onClick={() => actions.ouvrirEcran(e.ecran, e.reset)}
          />
        ))}
      </Section>
      <Section titre="Affichage & Session">
        <EntreesSession {...p} court />
      </Section>
    </div>
  );
}

export function BarreInferieure(p: { position: Position; plusOuvert: boolean; actions: Actions; onPlus: () => void }) {
  return (
    <nav class="korval-barre-inferieure non-imprimable" aria-label="Modules">
      {MODULES.slice(0, 3).map((m) => (
        <Entree
          key={m.id}
          actif={actifModule(p.position, m.id)}
          icone={m.icone}
          libelle={m.nomCourt}
          titre={m.nom}
          onClick={() => p.actions.ouvrirModule(m.id)}
        />
      ))}
      <button
        type="button"
        class={`korval-entree ${p.plusOuvert ? 'korval-actif' : ''}`}
        aria-expanded={p.plusOuvert}
        aria-controls="korval-tiroir-plus"
        onClick={p.onPlus}
      >
        <Icone nom="bouton-plus" />
        <span class="korval-entree-libelle">Plus</span>
      </button>
    </nav>
  );
}

export function BarreContextuelle(p: {
  titre: string;
  boutonAccueil: boolean;
  onRetour: () => void;
  onAccueil: () => void;
}) {
  return (
    <div class="korval-barre-contextuelle non-imprimable">
      <button type="button" class="korval-bouton compact" onClick={p.onRetour}>
        <Icone nom="chevron-gauche" taille={18} />
        Retour
      </button>
      <h2 class="korval-barre-contextuelle-titre">{p.titre}</h2>
      {p.boutonAccueil ? (
        <button type="button" class="korval-bouton compact" onClick={p.onAccueil}>
          <Icone nom="accueil" taille={18} />
          Accueil
        </button>
      ) : (
        <span class="korval-espace-bouton" aria-hidden="true" />
      )}
    </div>
  );
}
