// The module screen's document preview: the A4 viewer over the records of an ApercuDocument,
// rebuilt with the current orientation and alignment settings on every redraw.
import { genererPdfBase64 } from '../../documents/pdf';
import type { DefinitionModule } from '../../model/types';
import type { ApercuDocument, DocumentsModule } from './useDocumentsModule';
import { VisualiseurA4 } from './VisualiseurA4';

export interface ProprietesApercu {
  module: DefinitionModule;
  apercu: ApercuDocument;
  documents: DocumentsModule;
  statutOperation: string | null;
  onFermer: () => void;
}

export function ApercuDocuments({ module, apercu, documents: d, statutOperation, onFermer }: ProprietesApercu) {
  const doc = d.documentDe(apercu);
  const seule = apercu.type === 'fiche' && apercu.fiches.length === 1 ? apercu.fiches[0] : undefined;
  return (
    <VisualiseurA4
      document={doc}
      typeDocument={apercu.type}
      genererPdfBase64={() => genererPdfBase64(doc)}
      nomFichierPdf={`${module.id}-${doc.orientation}.pdf`}
      onChangerOrientation={(o) => d.changerOrientation(apercu.type, o)}
      onImprimer={() => d.imprimer(doc)}
      onTelechargerPdf={() => d.enregistrerPdf(doc)}
      onOuvrirExterne={() => d.enregistrerPdf(doc, true)}
      onPartager={seule ? () => d.whatsapp(seule) : undefined}
      onFermer={onFermer}
      statutOperation={statutOperation}
    />
  );
}
