// What a CSV import will do, before anything is saved: the rows read and, when some carry a
// number the module already holds, the choice to skip them or take them as new records.
import { texteBilanImport, type BilanImportCsv, type ChoixDoublons } from '../../documents/csvDoublons';
import { Dialogue } from '../composants/Dialogue';

export function DialogueImportCsv(p: {
  bilan: BilanImportCsv;
  onAnnuler(): void;
  onConfirmer(choix: ChoixDoublons): void;
}) {
  const { lignes, doublons } = p.bilan;
  return (
    <Dialogue nom="Import CSV" titre="Import CSV" onFermer={p.onAnnuler} classe="korval-dialogue-import">
      <p>{texteBilanImport(p.bilan)}</p>
      {doublons > 0 && (
        <p class="korval-attenue">
          Ignorées, ces lignes laissent les fiches existantes telles quelles. Importées comme nouvelles, elles reçoivent
          un nouveau numéro.
        </p>
      )}
      <div class="korval-modal-actions">
        <button type="button" class="korval-bouton" onClick={p.onAnnuler}>
          Annuler
        </button>
        {doublons > 0 ? (
          <>
            <button type="button" class="korval-bouton" onClick={() => p.onConfirmer('nouvelles')}>
              Importer comme nouvelles ({lignes})
            </button>
            <button
              type="button"
              class="korval-bouton primaire"
              disabled={doublons === lignes}
              onClick={() => p.onConfirmer('ignorer')}
            >
              Ignorer les doublons ({lignes - doublons})
            </button>
          </>
        ) : (
          <button type="button" class="korval-bouton primaire" onClick={() => p.onConfirmer('nouvelles')}>
            Importer {lignes} ligne(s)
          </button>
        )}
      </div>
    </Dialogue>
  );
}
