// What a module adds under a record's fields on its sheet: on a patient's file the merge of a
// duplicate (owner and manager, on the principal, where the files and their records live); on
// an invoice its payments.
import { doublonsProbables, TABLE_PATIENTS } from '../../model/patients';
import type { DefinitionModule, Fiche } from '../../model/types';
import { fusionnerPatients } from '../../store';
import { useContexteApplication } from '../contexte';
import { FusionPatient } from './DialoguesPatient';
import { PaiementsFacture } from '../journee/PaiementsFacture';
import { peutGererCaisse } from './rolesJournee';

export function ComplementsFiche(p: {
  module: DefinitionModule;
  fiche: Fiche;
  toutes: readonly Fiche[];
  message(texte: string): void;
  apresChangement(): Promise<void>;
  quitter(): void;
}) {
  const ctx = useContexteApplication();
  if (p.module.table === TABLE_PATIENTS) {
    if (ctx.secondaire || !peutGererCaisse(ctx.compte.role)) return null;
    const autres = p.toutes.filter((f) => f.id !== p.fiche.id);
    const probables = doublonsProbables(p.fiche, autres, ctx.structure?.paysCode);
    const candidats = [...probables, ...autres.filter((f) => !probables.includes(f))];
    return (
      <div class="korval-fiche-complements">
        <FusionPatient
          garde={p.fiche}
          candidats={candidats}
          fusionner={async (autreId) => {
            const r = await fusionnerPatients(String(p.fiche.id), autreId, ctx.compte.identifiant, ctx.formation);
            await p.apresChangement();
            p.message(r.message);
          }}
        />
      </div>
    );
  }
  if (p.module.table === 'facturation_medicale')
    return <PaiementsFacture facture={p.fiche} message={p.message} apresChangement={p.apresChangement} />;
  return null;
}
