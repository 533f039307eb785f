// "Créer un collaborateur & générer son invitation (15 min)". The form keeps its values on a
// refusal; after a creation the name, identifier, password and PIN are emptied.
import { useReducer } from 'preact/hooks';
import { paysParCode } from '../../model/pays';
import { creerCollaborateur, filtrerPin, type SaisieCollaborateur } from '../../team/collaborateurs';
import { useContexteApplication } from '../contexte';
import { Icone } from '../composants/Icone';
import type { Message } from './BlocWifi';
import { etatCollaborateurInitial, reduireCollaborateur } from './etatCollaborateur';

export function FormulaireCollaborateur({
  afficher,
  nomWifi,
  setNomWifi,
}: {
  afficher: (m: Message) => void;
  nomWifi: string;
  setNomWifi: (v: string) => void;
}) {
  const { structure } = useContexteApplication();
  const [{ saisie, etape }, envoi] = useReducer(
    reduireCollaborateur,
    paysParCode(structure.paysCode).indicatif,
    etatCollaborateurInitial,
  );
  const { nomComplet, identifiant, motDePasse, pin, role, telephone } = saisie;
  const changer = (champ: keyof SaisieCollaborateur) => (valeur: string) => envoi({ type: 'champ', champ, valeur });

  const envoyer = async (e: Event) => {
    e.preventDefault();
    if (etape) return;
    envoi({ type: 'etape', texte: 'Vérification…' });
    const r = await creerCollaborateur(saisie, (texte) => envoi({ type: 'etape', texte }));
    envoi({ type: 'fin', ok: r.ok });
    afficher({ texte: r.message, erreur: !r.ok });
  };

  const champ = (id: string, libelle: string, enfant: preact.ComponentChildren) => (
    <div class="korval-champ">
      <label for={id}>{libelle}</label>
      {enfant}
    </div>
  );

  return (
    <form class="korval-carte korval-equipe-formulaire" onSubmit={envoyer} noValidate>
      <h2 class="korval-titre-section">Créer un collaborateur & générer son invitation (15 min)</h2>
      <div class="korval-equipe-grille">
        {champ(
          'collab-nom',
          'Nom complet *',
          <input
            id="collab-nom"
            value={nomComplet}
            autoComplete="off"
            onInput={(e) => changer('nomComplet')(e.currentTarget.value)}
          />,
        )}
        {champ(
          'collab-identifiant',
          'Identifiant *',
          <input
            id="collab-identifiant"
            value={identifiant}
            autoComplete="off"
            autoCapitalize="none"
            spellcheck={false}
            onInput={(e) => changer('identifiant')(e.currentTarget.value)}
          />,
        )}
        {champ(
          'collab-mdp',
          'Mot de passe *',
          <input
            id="collab-mdp"
            type="password"
            placeholder="6 caractères min."
            autoComplete="new-password"
            value={motDePasse}
            onInput={(e) => changer('motDePasse')(e.currentTarget.value)}
          />,
        )}
        {champ(
          'collab-pin',
          'PIN (6 chiffres) *',
          <input
            id="collab-pin"
            type="password"
            inputMode="numeric"
            autoComplete="new-password"
            maxLength={6}
            value={pin}
            onInput={(e) => {
              const filtre = filtrerPin(e.currentTarget.value);
              e.currentTarget.value = filtre;
              changer('pin')(filtre);
            }}
          />,
        )}
        {champ(
          'collab-role',
          'Rôle',
          <select id="collab-role" value={role} onChange={(e) => changer('role')(e.currentTarget.value)}>
            <option value="gestionnaire">Gestionnaire (écriture + suppression + audit)</option>
            <option value="operateur">Opérateur (saisie, sans suppression)</option>
            <option value="lecteur">Lecteur (consultation seule)</option>
          </select>,
        )}
        {champ(
          'collab-whatsapp',
          'N° WhatsApp',
          <input
            id="collab-whatsapp"
            type="tel"
            value={telephone}
            onInput={(e) => changer('telephone')(e.currentTarget.value)}
          />,
        )}
        {champ(
          'collab-wifi',
          'Nom Wi-Fi',
          <input id="collab-wifi" value={nomWifi} onInput={(e) => setNomWifi(e.currentTarget.value)} />,
        )}
      </div>
      <div class="korval-equipe-actions">
        {etape && (
          <span class="korval-attenue" role="status">
            {etape}
          </span>
        )}
        <button type="submit" class="korval-bouton primaire" disabled={etape !== ''} aria-busy={etape !== ''}>
          <Icone nom="ajouter" taille={18} />
          Créer collaborateur & invitation 15 min
        </button>
      </div>
    </form>
  );
}
