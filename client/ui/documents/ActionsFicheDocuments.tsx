// The record sheet's document and sharing buttons: "WhatsApp", the sheet orientation,
// "Aperçu", "Imprimer" and "Exporter PDF" ("PDF interne" on phones, which opens the viewer).
import type { Fiche } from '../../model/types';
import { SelecteurOrientation } from './SelecteurOrientation';
import type { ApercuDocument, DocumentsModule } from './useDocumentsModule';

export interface ProprietesActionsFiche {
  fiche: Fiche;
  documents: DocumentsModule;
  telephone: boolean;
  ouvrirApercu: (apercu: ApercuDocument) => void;
}

export function ActionsFicheDocuments({ fiche, documents: d, telephone, ouvrirApercu }: ProprietesActionsFiche) {
  const apercu = () => ouvrirApercu(d.apercuFiche(fiche));
  return (
    <>
      <button type="button" class="korval-bouton" onClick={() => void d.whatsapp(fiche)}>
        WhatsApp
      </button>
      <SelecteurOrientation
        compact
        type="fiche"
        valeur={d.orientationFiche}
        onChange={(o) => d.changerOrientation('fiche', o)}
      />
      <button type="button" class="korval-bouton" onClick={apercu}>
        Aperçu
      </button>
      <button type="button" class="korval-bouton" onClick={() => d.imprimer(d.documentDe(d.apercuFiche(fiche)))}>
        Imprimer
      </button>
      <button
        type="button"
        class="korval-bouton primaire"
        onClick={() => (telephone ? apercu() : void d.enregistrerPdf(d.documentDe(d.apercuFiche(fiche))))}
      >
        {telephone ? 'PDF interne' : 'Exporter PDF'}
      </button>
    </>
  );
}
