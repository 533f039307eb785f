// State of the monthly report screen: the chosen month, the computation in slices with its
// progress, the computed report, the stored DHIS2 mapping and the last message. A newer
// computation makes an older one's result land nowhere.
import { useCallback, useEffect, useRef, useState } from 'preact/hooks';
import { dateDuJour } from '../../model/dates';
import { maintenant } from '../../platform/horloge';
import { cederLaMain } from '../../platform/ordonnancement';
import type { ResultatCorrespondance } from '../../documents/dhis2';
import { calculerRapportParTranches } from '../../documents/rapportCalcul';
import {
  chargerCorrespondanceDhis2,
  exporterJeuDhis2,
  exporterRapportCsv,
  exporterRapportPdf,
  lireDonneesRapport,
} from '../../documents/rapportExports';
import type { Mois, RapportMensuel } from '../../documents/rapportMensuel';
import type { Structure } from '../../store';

export type EtatCalcul =
  { etape: 'attente' } | { etape: 'calcul'; fraction: number } | { etape: 'pret'; rapport: RapportMensuel };

/** The month before the current one: the report a clinic sends at the start of a month. */
export function moisPrecedent(jour: Date): Mois {
  const m = jour.getMonth(); // 0-based: the previous month's 1-based number
  return m === 0 ? { annee: jour.getFullYear() - 1, mois: 12 } : { annee: jour.getFullYear(), mois: m };
}

export function useRapport(structure: Structure) {
  const [periode, setPeriode] = useState<Mois>(() => moisPrecedent(maintenant()));
  const [calcul, setCalcul] = useState<EtatCalcul>({ etape: 'attente' });
  const [message, setMessage] = useState<{ texte: string; erreur?: boolean } | null>(null);
  const [correspondance, setCorrespondance] = useState<ResultatCorrespondance | null>(null);
  const [occupe, setOccupe] = useState(false);
  const generation = useRef(0);

  useEffect(() => {
    let actif = true;
    // Leaving the screen drops any computation still running (its result would land nowhere).
    const compteur = generation;
    void chargerCorrespondanceDhis2().then((c) => actif && setCorrespondance(c));
    return () => {
      actif = false;
      compteur.current++;
    };
  }, []);

  const choisir = useCallback((p: Mois) => {
    generation.current++;
    setPeriode(p);
    setCalcul({ etape: 'attente' });
  }, []);

  const calculer = useCallback(async () => {
    const moi = ++generation.current;
    setMessage(null);
    setCalcul({ etape: 'calcul', fraction: 0 });
    const lecture = await lireDonneesRapport();
    if (moi !== generation.current) return;
    if (!lecture.ok) {
      setCalcul({ etape: 'attente' });
      setMessage({ texte: lecture.message, erreur: true });
      return;
    }
    const rapport = await calculerRapportParTranches(lecture.donnees, periode, dateDuJour(maintenant()), {
      ceder: cederLaMain,
      progression: (fraction) => {
        if (moi === generation.current) setCalcul({ etape: 'calcul', fraction });
      },
    });
    if (moi === generation.current) setCalcul({ etape: 'pret', rapport });
  }, [periode]);

  const exporter = useCallback(
    async (sortie: 'pdf' | 'csv' | 'dhis2') => {
      if (calcul.etape !== 'pret') return;
      setOccupe(true);
      const { rapport } = calcul;
      const r =
        sortie === 'pdf'
          ? await exporterRapportPdf(rapport, structure, dateDuJour(maintenant()))
          : sortie === 'csv'
            ? await exporterRapportCsv(rapport)
            : correspondance?.ok
              ? await exporterJeuDhis2(rapport, correspondance.correspondance)
              : null;
      if (r) setMessage({ texte: r.message, erreur: !r.ok });
      setOccupe(false);
    },
    [calcul, structure, correspondance],
  );

  return { periode, choisir, calcul, calculer, message, setMessage, correspondance, exporter, occupe };
}
