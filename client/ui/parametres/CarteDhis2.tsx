// Settings card of the DHIS2 mapping: the data set and organisation unit ids, and for each
// report indicator the data element and category option combo that receive it. Entered here
// or imported from our JSON mapping file; saved only whole and checked (any fault refuses it,
// every fault listed). "Exporter" writes the mapping file back, to pass it to another clinic.
import { useEffect, useMemo, useState } from 'preact/hooks';
import {
  FORMAT_CORRESPONDANCE,
  lireCorrespondance,
  VERSION_CORRESPONDANCE,
  verifierCorrespondance,
  type CibleDhis2,
  type CorrespondanceDhis2,
} from '../../documents/dhis2';
import { enregistrerFichier } from '../../documents/enregistrerFichier';
import { listeIndicateurs } from '../../documents/indicateursRapport';
import {
  chargerCorrespondanceDhis2,
  enregistrerCorrespondanceDhis2,
  utf8VersBase64,
} from '../../documents/rapportExports';
import { lireFichierTexte } from '../../sync';
import { Icone } from '../composants/Icone';

interface Saisie {
  dataSet: string;
  orgUnit: string;
  indicateurs: Record<string, CibleDhis2>;
}

const SAISIE_VIDE: Saisie = { dataSet: '', orgUnit: '', indicateurs: {} };
const depuis = (c: CorrespondanceDhis2): Saisie => ({
  dataSet: c.dataSet,
  orgUnit: c.orgUnit,
  indicateurs: structuredClone(c.indicateurs),
});

/** The entered mapping as a file value; rows left wholly empty are not mapped. */
function versFichier(s: Saisie) {
  const indicateurs = Object.fromEntries(
    Object.entries(s.indicateurs)
      .map(([cle, c]) => [
        cle,
        { dataElement: c.dataElement.trim(), categoryOptionCombo: c.categoryOptionCombo.trim() },
      ])
      .filter(([, c]) => (c as CibleDhis2).dataElement || (c as CibleDhis2).categoryOptionCombo),
  );
  return {
    format: FORMAT_CORRESPONDANCE,
    version: VERSION_CORRESPONDANCE,
    dataSet: s.dataSet.trim(),
    orgUnit: s.orgUnit.trim(),
    indicateurs,
  };
}

export function CarteDhis2({ utilisateur }: { utilisateur: string }) {
  const [saisie, setSaisie] = useState<Saisie>(SAISIE_VIDE);
  const [message, setMessage] = useState<{ texte: string; erreurs?: string[] } | null>(null);
  const indicateurs = useMemo(() => listeIndicateurs(), []);

  useEffect(() => {
    void chargerCorrespondanceDhis2().then((c) => {
      if (c?.ok) setSaisie(depuis(c.correspondance));
      else if (c) setMessage({ texte: 'La correspondance DHIS2 enregistrée est inutilisable :', erreurs: c.erreurs });
    });
  }, []);

  const lignes = useMemo(
    () => [
      ...indicateurs,
      ...Object.keys(saisie.indicateurs)
        .filter((cle) => !indicateurs.some((i) => i.cle === cle))
        .map((cle) => ({ cle, libelle: cle })),
    ],
    [indicateurs, saisie.indicateurs],
  );
  const relies = Object.values(versFichier(saisie).indicateurs).length;

  const cible = (cle: string, champ: keyof CibleDhis2, valeur: string) =>
    setSaisie((s) => {
      const actuelle = s.indicateurs[cle] ?? { dataElement: '', categoryOptionCombo: '' };
      return { ...s, indicateurs: { ...s.indicateurs, [cle]: { ...actuelle, [champ]: valeur } } };
    });

  const enregistrer = async (valeur: unknown, succes?: string) => {
    const r = verifierCorrespondance(valeur);
    if (!r.ok)
      return setMessage({ texte: 'Correspondance DHIS2 refusée, rien n’a été enregistré :', erreurs: r.erreurs });
    const e = await enregistrerCorrespondanceDhis2(r.correspondance, utilisateur);
    if (e.ok) setSaisie(depuis(r.correspondance));
    setMessage({ texte: e.ok && succes ? succes : e.message });
  };

  const importer = async (input: HTMLInputElement) => {
    const fichier = input.files?.[0];
    input.value = '';
    if (!fichier) return;
    const lu = await lireFichierTexte(fichier);
    if (!lu.ok) return setMessage({ texte: 'Ce fichier ne peut pas être lu.' });
    const r = lireCorrespondance(lu.texte);
    if (!r.ok)
      return setMessage({
        texte: 'Fichier de correspondance DHIS2 refusé, rien n’a été importé :',
        erreurs: r.erreurs,
      });
    await enregistrer(
      r.correspondance,
      `Correspondance DHIS2 importée : ${Object.keys(r.correspondance.indicateurs).length} indicateur(s) relié(s).`,
    );
  };

  const exporter = async () => {
    const r = await enregistrerFichier(
      'correspondance-dhis2.json',
      'application/json',
      utf8VersBase64(JSON.stringify(versFichier(saisie), null, 2)),
      false,
    );
    setMessage({ texte: r.message });
  };

  return (
    <div id="param-dhis2" class="korval-carte korval-param-carte" role="group" aria-labelledby="param-dhis2-titre">
      <h3 id="param-dhis2-titre">Correspondance DHIS2 du rapport mensuel</h3>
      <p class="korval-attenue">
        Identifiants fournis par le district sanitaire (11 lettres ou chiffres, le premier une lettre). Les indicateurs
        laissés vides ne sont pas exportés.
      </p>
      {message && (
        <div class={`korval-message ${message.erreurs ? 'erreur' : ''}`} role="status">
          <span>{message.texte}</span>
          {message.erreurs && (
            <ul>
              {message.erreurs.map((e) => (
                <li key={e}>{e}</li>
              ))}
            </ul>
          )}
        </div>
      )}
      <div class="korval-param-grille">
        <div class="korval-champ">
          <label for="dhis2-dataset">Jeu de données (dataSet)</label>
          <input
            id="dhis2-dataset"
            type="text"
            spellcheck={false}
            value={saisie.dataSet}
            onInput={(e) => setSaisie({ ...saisie, dataSet: e.currentTarget.value })}
          />
        </div>
        <div class="korval-champ">
          <label for="dhis2-orgunit">Unité d'organisation (orgUnit)</label>
          <input
            id="dhis2-orgunit"
            type="text"
            spellcheck={false}
            value={saisie.orgUnit}
            onInput={(e) => setSaisie({ ...saisie, orgUnit: e.currentTarget.value })}
          />
        </div>
      </div>
      <details>
        <summary>Indicateurs ({relies} relié(s))</summary>
        <div class="korval-tableau-defilant">
          <table class="korval-tableau">
            <thead>
              <tr>
                <th scope="col">Indicateur</th>
                <th scope="col">Élément de données</th>
                <th scope="col">Combinaison de catégories</th>
              </tr>
            </thead>
            <tbody>
              {lignes.map((i) => (
                <tr key={i.cle}>
                  <td>
                    {i.libelle}
                    <br />
                    <span class="korval-mono korval-attenue">{i.cle}</span>
                  </td>
                  {(['dataElement', 'categoryOptionCombo'] as const).map((champ) => (
                    <td key={champ}>
                      <input
                        type="text"
                        spellcheck={false}
                        aria-label={`${champ === 'dataElement' ? 'Élément de données' : 'Combinaison'} — ${i.libelle}`}
                        value={saisie.indicateurs[i.cle]?.[champ] ?? ''}
                        onInput={(e) => cible(i.cle, champ, e.currentTarget.value)}
                      />
                    </td>
                  ))}
                </tr>
              ))}
            </tbody>
          </table>
        </div>
      </details>
      <div class="korval-param-actions">
        <button type="button" class="korval-bouton primaire" onClick={() => void enregistrer(versFichier(saisie))}>
          <Icone nom="check" taille={18} />
          Enregistrer la correspondance
        </button>
        <label class="korval-bouton">
          <Icone nom="importer" taille={18} />
          Importer un fichier de correspondance (JSON)
          <input
            type="file"
            accept="application/json,.json"
            class="korval-visuellement-cache"
            onChange={(e) => void importer(e.currentTarget)}
          />
        </label>
        <button type="button" class="korval-bouton" onClick={() => void exporter()}>
          <Icone nom="exporter" taille={18} />
          Exporter la correspondance
        </button>
      </div>
    </div>
  );
}
