// The document tools of a module list: "Importer CSV" (roles that may write), " CSV", the list
// orientation, "Alignement" with its count, "Aperçu" and "Fiche vierge". `utilise` is called
// after any tool is used, so the phone's "Outils" panel can close.
import { nombrePersonnalisations } from '../../documents/alignement';
import type { Fiche } from '../../model/types';
import { Icone } from '../composants/Icone';
import { ProgressionImport } from './ProgressionImport';
import { SelecteurOrientation } from './SelecteurOrientation';
import type { ApercuDocument, DocumentsModule } from './useDocumentsModule';

export interface ProprietesOutilsDocuments {
  documents: DocumentsModule;
  /** The visible list (search, filter and sort applied), in display order. */
  fiches: readonly Fiche[];
  peutEcrire: boolean;
  ouvrirApercu: (apercu: ApercuDocument) => void;
  utilise?: () => void;
}

export function OutilsDocuments({
  documents: d,
  fiches,
  peutEcrire,
  ouvrirApercu,
  utilise,
}: ProprietesOutilsDocuments) {
  const n = nombrePersonnalisations(d.reglages);
  const vide = fiches.length === 0;
  const apres = () => utilise?.();
  return (
    <div class="korval-outils-documents">
      {peutEcrire && (
        <label class={`korval-bouton compact${d.progression ? ' desactive' : ''}`}>
          <Icone nom="importer" taille={16} />
          Importer CSV
          <input
            type="file"
            accept=".csv,text/csv"
            class="korval-fichier-cache"
            disabled={!!d.progression}
            aria-label="Importer CSV"
            onChange={(e) => {
              const champ = e.currentTarget;
              const fichier = champ.files?.[0];
              // Reset so that the same file can be chosen again.
              champ.value = '';
              if (fichier) {
                apres();
                void d.importer(fichier);
              }
            }}
          />
        </label>
      )}
      <button
        type="button"
        class="korval-bouton compact"
        disabled={vide}
        onClick={() => {
          apres();
          void d.csv(fiches);
        }}
      >
        <Icone nom="exporter" taille={16} /> CSV
      </button>
      <SelecteurOrientation
        compact
        type="liste"
        valeur={d.orientationListe}
        onChange={(o) => d.changerOrientation('liste', o)}
      />
      <button
        type="button"
        class={`korval-bouton compact${d.modeAlignement ? ' primaire' : ''}`}
        aria-pressed={d.modeAlignement}
        title="Ajuster l'alignement horizontal, vertical et les marges de chaque cellule du tableau"
        onClick={() => {
          apres();
          d.basculerAlignement(fiches[0]);
        }}
      >
        Alignement{n > 0 ? ` (${n})` : ''}
      </button>
      <button
        type="button"
        class="korval-bouton compact"
        disabled={vide}
        onClick={() => {
          apres();
          ouvrirApercu(d.apercuListe(fiches));
        }}
      >
        Aperçu
      </button>
      <button
        type="button"
        class="korval-bouton compact"
        onClick={() => {
          apres();
          void d.ficheVierge();
        }}
      >
        Fiche vierge
      </button>
      {d.progression && <ProgressionImport faits={d.progression[0]} total={d.progression[1]} />}
    </div>
  );
}
