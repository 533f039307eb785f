// What the module list's table needs from the alignment settings: each header and body cell's
// effective alignment and padding, the outline of the targeted cell, and the clicks that
// choose a target (a click while aligning, a double click otherwise, which turns the mode on).
import { LIGNE_ENTETE, resoudreAlignement, styleCellule } from '../../documents/alignement';
import { champParCle } from '../../model/catalogue';
import type { DefinitionModule } from '../../model/types';
import type { DocumentsModule } from './useDocumentsModule';

export interface ProprietesCelluleAlignee {
  style: Record<string, string>;
  class?: string;
  onClick?: (e: MouseEvent) => void;
  onDblClick: (e: MouseEvent) => void;
  title?: string;
}

/** `ligneId` is the record id, or LIGNE_ENTETE for the column's header. */
export function celluleAlignee(
  d: DocumentsModule,
  module: DefinitionModule,
  ligneId: string,
  cle: string,
): ProprietesCelluleAlignee {
  const a = resoudreAlignement(d.reglages, ligneId, cle, champParCle(module, cle)?.type ?? 'texte');
  const visee = d.cible?.ligneId === ligneId && d.cible?.cle === cle;
  const choisir = (e: MouseEvent) => {
    e.preventDefault();
    e.stopPropagation();
    d.cibler(ligneId, cle);
  };
  return {
    style: styleCellule(a, d.reglages.densiteGlobale),
    class: visee ? 'korval-cellule-visee' : undefined,
    onClick: d.modeAlignement ? choisir : undefined,
    onDblClick: choisir,
    title:
      ligneId === LIGNE_ENTETE
        ? d.modeAlignement
          ? 'Cliquer pour aligner cette colonne'
          : 'Cliquer pour trier (double-clic pour aligner)'
        : undefined,
  };
}
