// Offline interactive help: first steps, then one tab per business module built from the
// catalogue (mandatory fields, first document).
import { useState } from 'preact/hooks';
import { IDENTITE, MODULES } from '../../model/catalogue';
import type { DefinitionModule } from '../../model/types';
import { Icone } from '../composants/Icone';
import { EDITEUR } from '../configurationEditeur';
import { useContexteApplication } from '../contexte';

export function champsAide(module: DefinitionModule): string {
  const obligatoires = module.champs.filter((c) => c.obligatoire);
  return (obligatoires.length ? obligatoires : module.champs.slice(0, 4)).map((c) => c.libelle).join(', ');
}

export const documentAide = (module: DefinitionModule) => module.documents[0]?.nom ?? 'Document A4';

function AideModule({ module }: { module: DefinitionModule }) {
  const ctx = useContexteApplication();
  return (
    <article class="korval-carte korval-carte-aide">
      <h3>Module : {module.nom}</h3>
      <p>
        Objet géré : <strong>{module.objetCentral}</strong> · Document associé : <strong>{documentAide(module)}</strong>
        .
      </p>
      <ol class="korval-etapes-aide">
        <li>
          Touchez le bouton carré <strong>« + »</strong> en haut à droite de la liste pour ouvrir le formulaire de
          création.
        </li>
        <li>
          Renseignez les champs obligatoires : <strong>{champsAide(module)}</strong>.
        </li>
        <li>
          Cliquez sur <strong>Ouvrir</strong> sur n'importe quelle ligne pour consulter la fiche complète, modifier,
          partager sur WhatsApp, afficher l'<strong>Aperçu A4</strong>, <strong>Imprimer</strong> ou{' '}
          <strong>Exporter en PDF</strong>.
        </li>
        <li>
          Utilisez <strong>Fiche vierge</strong> pour imprimer un relevé papier à remplir sur le terrain puis reporter
          sans doublon, ou <strong>CSV</strong> pour exporter / importer vos tableaux.
        </li>
      </ol>
      <button type="button" class="korval-bouton primaire" onClick={() => ctx.ouvrirModule(module.id)}>
        <Icone nom={module.icone} taille={18} />
        Ouvrir {module.nom}
      </button>
    </article>
  );
}

export function Aide() {
  const ctx = useContexteApplication();
  const [onglet, setOnglet] = useState('prise-en-main');
  const module = MODULES.find((m) => m.id === onglet);
  return (
    <section class="korval-ecran" aria-labelledby="aide-titre">
      <div class="korval-carte">
        <div class="korval-ligne-titre">
          <div class="korval-ligne-titre-texte">
            <h2 id="aide-titre">Aide interactive hors ligne — {IDENTITE.nom}</h2>
            <p class="korval-attenue">
              Guide pas-à-pas disponible sans Internet · Assistance WhatsApp :{' '}
              <strong>{EDITEUR.numeroAssistance}</strong>
            </p>
          </div>
          <div class="korval-ligne-titre-actions">
            <button type="button" class="korval-bouton primaire" onClick={() => ctx.ouvrirEcran('formation')}>
              <Icone nom="formation" taille={18} />
              Ouvrir la Formation
            </button>
          </div>
        </div>
        <div class="korval-onglets" role="group" aria-label="Rubriques de l'aide">
          <button
            type="button"
            class={`korval-bouton compact ${onglet === 'prise-en-main' ? 'primaire' : ''}`}
            aria-pressed={onglet === 'prise-en-main'}
            onClick={() => setOnglet('prise-en-main')}
          >
            Prise en main
          </button>
          {MODULES.map((m) => (
            <button
              key={m.id}
              type="button"
              class={`korval-bouton compact ${onglet === m.id ? 'primaire' : ''}`}
              aria-pressed={onglet === m.id}
              title={m.nom}
              onClick={() => setOnglet(m.id)}
            >
              <Icone nom={m.icone} taille={16} />
              {m.nomCourt}
            </button>
          ))}
        </div>
        {module ? (
          <AideModule module={module} />
        ) : (
          <div class="korval-grille-aide">
            <article class="korval-carte korval-carte-aide">
              <h3>1. Travail 100 % hors ligne et données locales</h3>
              <p>
                Toutes vos données sont enregistrées directement sur votre appareil. Aucune connexion Internet n'est
                requise pour saisir, rechercher, filtrer, imprimer ou exporter vos documents PDF et CSV.
              </p>
            </article>
            <article class="korval-carte korval-carte-aide">
              <h3>2. Sauvegardes chiffrées et sécurité</h3>
              <p>
                Dans <strong>Paramètres</strong>, exportez régulièrement une sauvegarde chiffrée AES-256-GCM protégée
                par votre phrase secrète. Verrouillez votre session en un clic avec le bouton cadenas dans la barre
                supérieure.
              </p>
            </article>
          </div>
        )}
      </div>
    </section>
  );
}
