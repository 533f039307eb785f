// Monthly report screen (owner and manager): choose a month, compute it with progress shown,
// read the sections on screen and save them as an A4 PDF, a CSV or a DHIS2 data value set.
// The DHIS2 block says which mapping is in force and lists the figures it leaves out.
import { useMemo } from 'preact/hooks';
import { formaterMontant } from '../../model/nombres';
import { construireJeuValeurs } from '../../documents/dhis2';
import { listeIndicateurs } from '../../documents/indicateursRapport';
import { nomMois } from '../../documents/rapportMensuel';
import { maintenant } from '../../platform/horloge';
import { sectionsRapport, titreRapport, type SectionRapport } from '../../documents/rapportSorties';
import { Icone } from '../composants/Icone';
import { useContexteApplication } from '../contexte';
import { useRapport } from './useRapport';
import './rapport.css';

const MOIS = Array.from({ length: 12 }, (_, i) => i + 1);

function TableSection({ section }: { section: SectionRapport }) {
  const classe = (i: number) => `korval-rapport-${section.alignements[i] ?? 'left'}`;
  return (
    <div class="korval-rapport-section">
      <h3>{section.titre}</h3>
      {section.lignes.length === 0 ? (
        <p class="korval-attenue">{section.vide}</p>
      ) : (
        <div class="korval-tableau-defilant">
          <table class="korval-tableau">
            <thead>
              <tr>
                {section.entetes.map((e, i) => (
                  <th key={e} scope="col" class={classe(i)}>
                    {e}
                  </th>
                ))}
              </tr>
            </thead>
            <tbody>
              {section.lignes.map((l, r) => (
                <tr key={r}>
                  {l.map((c, i) => (
                    <td key={i} class={classe(i)}>
                      {c}
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
            {section.totaux && (
              <tfoot>
                <tr>
                  {section.totaux.map((c, i) => (
                    <td key={i} class={classe(i)}>
                      {c}
                    </td>
                  ))}
                </tr>
              </tfoot>
            )}
          </table>
        </div>
      )}
    </div>
  );
}

export function EcranRapport() {
  const { structure, formation } = useContexteApplication();
  const r = useRapport(structure);
  const { calcul, correspondance, periode } = r;
  const annees = useMemo(() => {
    const a = maintenant().getFullYear();
    return Array.from({ length: 6 }, (_, i) => a - i);
  }, []);
  const rapport = calcul.etape === 'pret' ? calcul.rapport : null;
  const sections = useMemo(
    () => (rapport ? sectionsRapport(rapport, (n) => formaterMontant(n, structure.devise)) : []),
    [rapport, structure.devise],
  );
  const dhis2 = useMemo(
    () => (rapport && correspondance?.ok ? construireJeuValeurs(rapport, correspondance.correspondance) : null),
    [rapport, correspondance],
  );
  const libelles = useMemo(() => new Map(listeIndicateurs().map((i) => [i.cle, i.libelle])), []);

  return (
    <section class="korval-ecran korval-rapport" aria-labelledby="rapport-titre">
      <div class="korval-carte">
        <div class="korval-ligne-titre">
          <div class="korval-ligne-titre-texte">
            <h2 id="rapport-titre">Rapport mensuel d'activité</h2>
            <p class="korval-attenue">
              Consultations, patients, diagnostics, rendez-vous, encaissements et stock du mois choisi (hors fiches de
              formation, fiches supprimées et factures annulées).
            </p>
          </div>
        </div>
        {formation && (
          <p class="korval-message" role="note">
            Le rapport porte toujours sur les fiches réelles, jamais sur celles du mode formation.
          </p>
        )}
        <div class="korval-rapport-choix">
          <div class="korval-champ">
            <label for="rapport-mois">Mois</label>
            <select
              id="rapport-mois"
              value={periode.mois}
              onChange={(e) => r.choisir({ ...periode, mois: Number(e.currentTarget.value) })}
            >
              {MOIS.map((m) => (
                <option key={m} value={m}>
                  {nomMois(m)}
                </option>
              ))}
            </select>
          </div>
          <div class="korval-champ">
            <label for="rapport-annee">Année</label>
            <select
              id="rapport-annee"
              value={periode.annee}
              onChange={(e) => r.choisir({ ...periode, annee: Number(e.currentTarget.value) })}
            >
              {(annees.includes(periode.annee) ? annees : [periode.annee, ...annees]).map((a) => (
                <option key={a} value={a}>
                  {a}
                </option>
              ))}
            </select>
          </div>
          <button
            type="button"
            class="korval-bouton primaire"
            disabled={calcul.etape === 'calcul'}
            onClick={() => void r.calculer()}
          >
            <Icone nom="check" taille={18} />
            Calculer le rapport
          </button>
        </div>
        {calcul.etape === 'calcul' && (
          <div class="korval-progression-import" role="status" aria-live="polite">
            <progress max={100} value={Math.round(calcul.fraction * 100)} aria-label="Progression du calcul" />
            <span>Calcul du rapport… ({Math.round(calcul.fraction * 100)} %)</span>
          </div>
        )}
        {r.message && (
          <div class={`korval-message korval-bandeau-message ${r.message.erreur ? 'erreur' : ''}`} role="status">
            <span>{r.message.texte}</span>
            <button type="button" class="korval-bouton compact" onClick={() => r.setMessage(null)}>
              Fermer
            </button>
          </div>
        )}
      </div>

      {rapport && (
        <div class="korval-carte" aria-labelledby="rapport-resultat">
          <div class="korval-ligne-titre">
            <div class="korval-ligne-titre-texte">
              <h2 id="rapport-resultat">{titreRapport(rapport)}</h2>
            </div>
            <div class="korval-ligne-titre-actions korval-rapport-actions">
              <button type="button" class="korval-bouton" disabled={r.occupe} onClick={() => void r.exporter('pdf')}>
                <Icone nom="document" taille={18} />
                Exporter PDF
              </button>
              <button type="button" class="korval-bouton" disabled={r.occupe} onClick={() => void r.exporter('csv')}>
                <Icone nom="exporter" taille={18} />
                Exporter CSV
              </button>
              <button
                type="button"
                class="korval-bouton"
                disabled={r.occupe || !dhis2}
                onClick={() => void r.exporter('dhis2')}
              >
                <Icone nom="exporter" taille={18} />
                Exporter DHIS2 (JSON)
              </button>
            </div>
          </div>
          <div class="korval-rapport-dhis2" aria-label="Export DHIS2">
            {!correspondance && (
              <p class="korval-attenue">
                Aucune correspondance DHIS2 enregistrée : le propriétaire la saisit ou l'importe dans Paramètres.
              </p>
            )}
            {correspondance && !correspondance.ok && (
              <p class="korval-message erreur" role="alert">
                Correspondance DHIS2 inutilisable : {correspondance.erreurs.join(' ')}
              </p>
            )}
            {dhis2 && (
              <details>
                <summary>
                  DHIS2 : {dhis2.jeu.dataValues.length} valeur(s) exportée(s), {dhis2.nonRelies.length} indicateur(s)
                  non relié(s) laissé(s) de côté
                </summary>
                <ul class="korval-rapport-non-relies">
                  {dhis2.nonRelies.map((cle) => (
                    <li key={cle}>
                      {libelles.get(cle) ?? cle} <span class="korval-mono">({cle})</span>
                    </li>
                  ))}
                </ul>
              </details>
            )}
          </div>
          {sections.map((s) => (
            <TableSection key={s.titre} section={s} />
          ))}
        </div>
      )}
    </section>
  );
}
