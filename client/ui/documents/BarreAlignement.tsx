// The alignment toolbar of a module list: the target cell, the scope, the horizontal,
// vertical and padding groups, and the reset. Every choice is stored at once by the caller
// (through `onReglages`), which redraws the list with the new effective alignments.
import {
  appliquerChoixAlignement,
  enregistrerAlignements,
  LIGNE_ENTETE,
  reinitialiserAlignements,
  resoudreAlignement,
  type AlignementCellule,
  type CibleAlignement,
  type PorteeAlignement,
  type ReglagesAlignement,
} from '../../documents/alignement';
import type { DefinitionModule } from '../../model/types';
import { champParCle } from '../../model/catalogue';

export interface ProprietesBarreAlignement {
  module: DefinitionModule;
  reglages: ReglagesAlignement;
  cible: CibleAlignement | null;
  /** Visible row number (from 1) of the target's record; ignored for a header target. */
  numeroLigne?: number;
  portee: PorteeAlignement;
  onPortee: (portee: PorteeAlignement) => void;
  onReglages: (reglages: ReglagesAlignement) => void;
}

const GROUPES: { titre: string; membre: keyof AlignementCellule; boutons: [string, string][] }[] = [
  {
    titre: 'Horizontal',
    membre: 'h',
    boutons: [
      ['left', 'Gauche'],
      ['center', 'Centré'],
      ['right', 'Droite'],
    ],
  },
  {
    titre: 'Vertical',
    membre: 'v',
    boutons: [
      ['top', 'Haut'],
      ['middle', 'Milieu'],
      ['bottom', 'Bas'],
    ],
  },
  {
    titre: 'Marges',
    membre: 'pad',
    boutons: [
      ['compact', 'Compact'],
      ['normal', 'Normal'],
      ['confort', 'Confort'],
    ],
  },
];

export function libelleCible(module: DefinitionModule, cible: CibleAlignement | null, numeroLigne?: number): string {
  if (!cible) return 'Cliquez sur une cellule du tableau';
  const libelle = champParCle(module, cible.cle)?.libelle ?? cible.cle;
  return cible.ligneId === LIGNE_ENTETE ? `En-tête · ${libelle}` : `Ligne ${numeroLigne ?? 1} · ${libelle}`;
}

export function BarreAlignement({
  module,
  reglages,
  cible,
  numeroLigne,
  portee,
  onPortee,
  onReglages,
}: ProprietesBarreAlignement) {
  const effectif = cible
    ? resoudreAlignement(reglages, cible.ligneId, cible.cle, champParCle(module, cible.cle)?.type ?? 'texte')
    : { h: 'left', v: 'middle', pad: reglages.densiteGlobale };
  const choisir = (membre: keyof AlignementCellule, valeur: string) => {
    const r = appliquerChoixAlignement(reglages, cible, portee, membre, valeur);
    if (r) onReglages(enregistrerAlignements(module.id, r));
  };
  return (
    <div class="korval-alignement" role="toolbar" aria-label="Alignement du tableau">
      <div class="korval-alignement-cible">{libelleCible(module, cible, numeroLigne)}</div>
      <div class="korval-alignement-groupe" role="group" aria-label="Portée">
        <span>Portée</span>
        {(
          [
            ['cellule', 'Cellule'],
            ['colonne', 'Colonne'],
          ] as const
        ).map(([p, texte]) => (
          <button
            type="button"
            class={`korval-bouton compact${portee === p ? ' primaire' : ''}`}
            aria-pressed={portee === p}
            onClick={() => onPortee(p)}
          >
            {texte}
          </button>
        ))}
      </div>
      {GROUPES.map((g) => (
        <div class="korval-alignement-groupe" role="group" aria-label={g.titre}>
          <span>{g.titre}</span>
          {g.boutons.map(([valeur, texte]) => {
            const actif = effectif[g.membre] === valeur;
            return (
              <button
                type="button"
                class={`korval-bouton compact${actif ? ' primaire' : ''}`}
                aria-pressed={actif}
                disabled={!cible && g.membre !== 'pad'}
                onClick={() => choisir(g.membre, valeur)}
              >
                {texte}
              </button>
            );
          })}
        </div>
      ))}
      <button
        type="button"
        class="korval-bouton compact"
        onClick={() => onReglages(reinitialiserAlignements(module.id))}
      >
        Réinitialiser
      </button>
    </div>
  );
}
