// Settings screen: organisation identity and document images (each its own card), default
// document orientations, form display, encrypted backups and example records. Field edits
// change the settings in memory at once; the identity is stored by its button, images and
// switches store at once.
import { useRef, useState } from 'preact/hooks';
import { depotPrincipal, effacerExemples } from '../../store';
import type { Structure } from '../../store/types';
import { enMegaOctets, lireFichierTexte, TAILLE_MAX_FICHIER } from '../../sync';
import { appliquerAffichageFormulaire, lireAffichageFormulaire, preferencesParDefaut } from '../affichage/preferences';
import { Icone } from '../composants/Icone';
import { useContexteApplication } from '../contexte';
import { CarteSauvegardesAuto } from '../sauvegardes/CarteSauvegardesAuto';
import { DialogueSauvegarde, type ModeSauvegarde } from './DialogueSauvegarde';
import { CarteRappels } from './CarteRappels';
import { EtatStockage } from './EtatStockage';
import { CarteOrientation } from '../documents/CarteOrientation';
import { CarteDhis2 } from './CarteDhis2';
import { CarteIdentite } from './CarteIdentite';
import { CarteVisuels } from './CarteVisuels';
import { enregistrerStructure, MSG_STRUCTURE_ENREGISTREE } from './structure';
import './parametres.css';

const SECTIONS = [
  ['Identité', 'param-identite'],
  ['Visuels A4', 'param-visuels'],
  ['Orientation', 'param-orientation'],
  ['Affichage', 'param-affichage'],
] as const;

export function EcranParametres() {
  const ctx = useContexteApplication();
  const { structure, telephone, compte } = ctx;
  const utilisateur = compte.identifiant || 'proprietaire';
  const [message, setMessage] = useState<{ texte: string; erreur?: boolean } | null>(null);
  const [sauvegarde, setSauvegarde] = useState<ModeSauvegarde | null>(null);
  const [affichage, setAffichage] = useState(() => lireAffichageFormulaire(compte.id, telephone));
  const [occupe, setOccupe] = useState(false);
  const choixRestauration = useRef<HTMLInputElement>(null);
  const unite = telephone ? 'dp' : 'px';

  const informer = (texte: string, erreur = false) => setMessage({ texte, erreur });
  const modifier = (champs: Partial<Structure>) => ctx.definirStructure({ ...structure, ...champs });

  /** Adopts and stores the settings; a store failure is said, not swallowed. */
  const enregistrer = async (s: Structure, texte = MSG_STRUCTURE_ENREGISTREE) => {
    ctx.definirStructure(s);
    try {
      await enregistrerStructure(s, utilisateur);
      informer(texte);
    } catch {
      informer("Les paramètres n'ont pas pu être enregistrés sur cet appareil.", true);
    }
  };

  const choisirRestauration = async (input: HTMLInputElement) => {
    const fichier = input.files?.[0];
    input.value = '';
    if (!fichier) return;
    if (fichier.size > TAILLE_MAX_FICHIER) {
      return informer(
        `Fichier de sauvegarde invalide : ${enMegaOctets(fichier.size)} Mo dépassent la limite de ${enMegaOctets(
          TAILLE_MAX_FICHIER,
        )} Mo.`,
        true,
      );
    }
    const lu = await lireFichierTexte(fichier);
    if (!lu.ok) return informer('Ce fichier ne peut pas être lu.', true);
    setSauvegarde({ mode: 'restauration', texte: lu.texte });
  };

  const exemples = async (charger: boolean) => {
    setOccupe(true);
    if (charger) {
      const r = await depotPrincipal.chargerExemples(utilisateur);
      if (r.ok) informer(`${r.nb ?? 0} exemples créés.`);
      else informer(`Les exemples n'ont pas pu être créés : ${r.message ?? ''}`, true);
    } else {
      try {
        informer(`${await effacerExemples(utilisateur)} exemples supprimés (vos fiches réelles sont préservées).`);
      } catch {
        informer("Les exemples n'ont pas pu être effacés.", true);
      }
    }
    setOccupe(false);
    ctx.rafraichirCompteurs();
  };

  const changerAffichage = (valeurs: { hauteurChampPx?: number; espacementLibellePx?: number }) => {
    setAffichage(appliquerAffichageFormulaire({ ...affichage, ...valeurs }, compte.id, telephone));
  };

  return (
    <section class="korval-ecran korval-parametres" aria-labelledby="param-titre">
      <h2 id="param-titre" class="korval-visuellement-cache">
        Paramètres
      </h2>
      {telephone && (
        <nav class="korval-sauts" aria-label="Sections des paramètres">
          {SECTIONS.map(([libelle, id]) => (
            <a
              key={id}
              href={`#${id}`}
              class="korval-puce"
              onClick={(e) => {
                e.preventDefault();
                document.getElementById(id)?.scrollIntoView({ behavior: 'smooth', block: 'start' });
              }}
            >
              {libelle}
            </a>
          ))}
        </nav>
      )}
      {message && (
        <div class={`korval-message korval-bandeau-message ${message.erreur ? 'erreur' : ''}`} role="status">
          <span>{message.texte}</span>
          <button type="button" class="korval-bouton compact" onClick={() => setMessage(null)}>
            Fermer
          </button>
        </div>
      )}

      <CarteIdentite structure={structure} modifier={modifier} enregistrer={enregistrer} />

      <CarteRappels structure={structure} enregistrer={enregistrer} />

      <CarteVisuels structure={structure} enregistrer={enregistrer} informer={informer} />

      <div id="param-orientation" class="korval-param-saut">
        <CarteOrientation message={(t) => informer(t)} />
      </div>

      <div
        id="param-affichage"
        class="korval-carte korval-param-carte"
        role="group"
        aria-labelledby="param-affichage-titre"
      >
        <h3 id="param-affichage-titre">Affichage des formulaires, sauvegardes chiffrées et exemples</h3>
        <div class="korval-param-grille">
          <div class="korval-champ">
            <label for="param-hauteur">
              Hauteur ({affichage.hauteurChampPx} {unite})
            </label>
            <input
              id="param-hauteur"
              type="range"
              min={40}
              max={56}
              step={1}
              value={affichage.hauteurChampPx}
              onInput={(e) => changerAffichage({ hauteurChampPx: Number(e.currentTarget.value) })}
            />
          </div>
          <div class="korval-champ">
            <label for="param-ecart">
              Écart libellé ({affichage.espacementLibellePx} {unite})
            </label>
            <input
              id="param-ecart"
              type="range"
              min={2}
              max={16}
              step={1}
              value={affichage.espacementLibellePx}
              onInput={(e) => changerAffichage({ espacementLibellePx: Number(e.currentTarget.value) })}
            />
          </div>
        </div>
        <div class="korval-apercu-affichage">
          <p class="korval-attenue">Aperçu immédiat (mémorisé pour votre compte)</p>
          <div class="korval-champ">
            <label for="param-exemple">Exemple de libellé</label>
            <input
              id="param-exemple"
              type="text"
              readOnly
              value={
                telephone
                  ? 'Saisie 40 dp / 2 dp — compacte et confortable'
                  : 'Saisie confortable 16 px — hauteur et espacement appliqués'
              }
            />
          </div>
        </div>
        <div class="korval-param-actions">
          <button type="button" class="korval-bouton" onClick={() => changerAffichage(preferencesParDefaut(telephone))}>
            {telephone ? 'Rétablir par défaut (40 dp / 2 dp)' : 'Rétablir les valeurs par défaut'}
          </button>
        </div>
        <EtatStockage />
        <div class="korval-param-actions korval-param-sauvegardes">
          <button type="button" class="korval-bouton primaire" onClick={() => setSauvegarde({ mode: 'export' })}>
            <Icone nom="exporter" taille={18} />
            Exporter sauvegarde AES-256-GCM
          </button>
          <label class="korval-bouton">
            <Icone nom="importer" taille={18} />
            Restaurer sauvegarde
            <input
              ref={choixRestauration}
              type="file"
              accept="application/json,.json"
              class="korval-visuellement-cache"
              onChange={(e) => void choisirRestauration(e.currentTarget)}
            />
          </label>
          <button type="button" class="korval-bouton" disabled={occupe} onClick={() => void exemples(true)}>
            <Icone nom="ajouter" taille={18} />
            Générer des exemples
          </button>
          <button type="button" class="korval-bouton destructif" disabled={occupe} onClick={() => void exemples(false)}>
            <Icone nom="corbeille" taille={18} />
            Effacer les exemples
          </button>
        </div>
      </div>

      <CarteDhis2 utilisateur={utilisateur} />

      <CarteSauvegardesAuto />
      {sauvegarde && (
        <DialogueSauvegarde
          etat={sauvegarde}
          structure={structure}
          utilisateur={utilisateur}
          onFermer={() => setSauvegarde(null)}
          onTermine={(texte, restauree) => {
            setSauvegarde(null);
            if (restauree) ctx.definirStructure(restauree);
            if (sauvegarde.mode === 'restauration') ctx.rafraichirCompteurs();
            informer(texte);
          }}
        />
      )}
    </section>
  );
}
