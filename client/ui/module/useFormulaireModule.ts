// The form side of the module screen: the values of the open form with its draft (new records
// only), field errors, saving through the depot, and the quick creation of a referenced record.
// The view it shows in and its layers belong to the screen's reducer (etatEcran.ts).
import { useState } from 'preact/hooks';
import { appliquerCalculs, moduleParTable, valeursParDefaut } from '../../model/catalogue';
import type { DefinitionModule, Fiche } from '../../model/types';
import type { DepotFiches } from '../../store';
import { effacerBrouillon, ecrireBrouillon, fusionnerBrouillon, lireBrouillon } from '../formulaire/brouillon';
import { verifierFormulaire } from '../formulaire/verification';
import type { EtatEcran } from './etatEcran';
import { doublonsProbables, lierPatient, TABLE_PATIENTS } from '../../model/patients';
import { titreFiche } from './listeModule';
import type { Envoyer } from './useEtatEcran';

const MSG_CONFLIT = 'Conflit détecté : choisissez la version dans la fenêtre de résolution.';
const MSG_HORS_LIGNE = 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.';

export interface ParametresFormulaire {
  module: DefinitionModule;
  depot: DepotFiches;
  utilisateur: string;
  formation: boolean;
  /** A secondary device outside training mode: refusals come from the host. */
  distant: boolean;
  peutEcrire: boolean;
  etatRef: { readonly current: EtatEcran };
  envoyer: Envoyer;
  /** Reads the records again (after a change). */
  charger(): Promise<unknown>;
  /** After every change that went through (the dashboard's counts). */
  apresChangement(): void;
  /** The structure's country: phone numbers compare in international form. */
  paysCode?: string;
}

export interface FormulaireModule {
  valeurs: Fiche;
  erreurs: Record<string, string>;
  /** A save (or a deletion) is running: its buttons are disabled. */
  enCours: boolean;
  setEnCours(enCours: boolean): void;
  /** Prepares the form; false when the role may not. */
  ouvrirNouveau(): boolean;
  ouvrirEdition(fiche: Fiche): boolean;
  changerChamp(cle: string, valeur: unknown): void;
  /** Saves the form; true when the form may close. `malgreDoublons` saves a new patient even
   *  when probable duplicates were shown. */
  enregistrer(malgreDoublons?: boolean): Promise<boolean>;
  /** Probable duplicates of the new patient being saved, shown before it is written. */
  doublons: Fiche[] | null;
  fermerDoublons(): void;
  /** Saves the quick-creation values; null on success, else the message to show. */
  creerRapide(valeurs: Fiche): Promise<string | null>;
}

export function useFormulaireModule(p: ParametresFormulaire): FormulaireModule {
  const { module, depot, utilisateur, formation, envoyer } = p;
  const [valeurs, setValeurs] = useState<Fiche>({});
  const [erreurs, setErreurs] = useState<Record<string, string>>({});
  const [enCours, setEnCours] = useState(false);
  const [doublons, setDoublons] = useState<Fiche[] | null>(null);
  const lieAuPatient = module.champs.some((c) => c.reference === TABLE_PATIENTS);
  const patients = async () => (await depot.lire(TABLE_PATIENTS, formation)).vue.fiches;
  const edition = () => p.etatRef.current.edition;

  const changerChamp = (cle: string, v: unknown) => {
    const creation = !edition();
    setValeurs((anciennes) => {
      const nouvelles = appliquerCalculs(module, { ...anciennes, [cle]: v });
      if (creation) ecrireBrouillon(module.id, formation, nouvelles);
      return nouvelles;
    });
    envoyer({ type: 'saisie' });
    setErreurs((e) => {
      if (!e[cle]) return e;
      const copie = { ...e };
      delete copie[cle];
      return copie;
    });
  };

  return {
    valeurs,
    erreurs,
    enCours,
    doublons,
    fermerDoublons: () => setDoublons(null),
    setEnCours,
    changerChamp,
    ouvrirNouveau() {
      if (!p.peutEcrire) {
        envoyer({ type: 'message', texte: "Rôle Lecteur : la création d'enregistrements n'est pas autorisée." });
        return false;
      }
      setValeurs(
        appliquerCalculs(module, fusionnerBrouillon(valeursParDefaut(module), lireBrouillon(module.id, formation))),
      );
      setErreurs({});
      envoyer({ type: 'ouvrirFormulaire', edition: null });
      return true;
    },
    ouvrirEdition(fiche) {
      if (!p.peutEcrire) {
        envoyer({ type: 'message', texte: "Rôle Lecteur : la modification n'est pas autorisée." });
        return false;
      }
      const v: Fiche = {};
      for (const champ of module.champs) v[champ.cle] = fiche[champ.cle] ?? '';
      for (const cle of module.champsCaches ?? []) if (fiche[cle] !== undefined) v[cle] = fiche[cle];
      v.id = String(fiche.id ?? '');
      const version = fiche.version_enregistrement;
      setValeurs(v);
      setErreurs({});
      envoyer({
        type: 'ouvrirFormulaire',
        edition: { id: String(fiche.id ?? ''), baseVersion: typeof version === 'number' ? version : 1 },
      });
      return true;
    },
    async enregistrer(malgreDoublons = false) {
      if (!p.peutEcrire) {
        envoyer({ type: 'message', texte: 'Rôle Lecteur : enregistrement refusé (lecture seule).' });
        return false;
      }
      if (enCours) return false;
      const ed = edition();
      const calculees = appliquerCalculs(module, valeurs);
      const fautes = verifierFormulaire(module, calculees);
      if (Object.keys(fautes).length) {
        setErreurs(fautes);
        envoyer({ type: 'fermer', couche: 'quitter' });
        return false;
      }
      let fiche: Fiche = { ...calculees, est_exemple: false };
      if (ed) fiche.id = ed.id;
      else delete fiche.id;
      setEnCours(true);
      if (module.table === TABLE_PATIENTS && !ed && !malgreDoublons) {
        const trouves = doublonsProbables(fiche, await patients(), p.paysCode);
        if (trouves.length) {
          setEnCours(false);
          envoyer({ type: 'fermer', couche: 'quitter' });
          setDoublons(trouves);
          return false;
        }
      }
      setDoublons(null);
      if (lieAuPatient) fiche = lierPatient(fiche, await patients());
      const r = await depot.enregistrer(module.table, fiche, utilisateur, formation, ed?.baseVersion);
      setEnCours(false);
      if (!r.ok) {
        const refus = p.distant ? "Enregistrement refusé par l'appareil maître." : 'Enregistrement non appliqué.';
        envoyer({ type: 'fermer', couche: 'quitter' });
        // After a conflict the list shows (its message set once there, as leaving a view clears it).
        if (r.conflit) envoyer({ type: 'revenirListe' });
        envoyer({ type: 'message', texte: r.message || (r.conflit ? MSG_CONFLIT : refus) });
        if (r.conflit) void p.charger();
        return false;
      }
      if (!ed) effacerBrouillon(module.id, formation);
      const message =
        r.message ||
        (r.horsLigne ? MSG_HORS_LIGNE : ed ? 'Modifications enregistrées.' : 'Enregistrement créé avec succès.');
      envoyer({ type: 'enregistre', fiche: r.fiche ?? fiche, message });
      setErreurs({});
      await p.charger();
      p.apresChangement();
      return true;
    },
    async creerRapide(valeursRapides) {
      if (!p.peutEcrire) return 'Rôle Lecteur : création refusée.';
      const champ = p.etatRef.current.rapide;
      const cible = champ && moduleParTable(champ.reference);
      if (!champ || !cible) return 'Création rapide refusée.';
      const r = await depot.enregistrer(cible.table, valeursRapides, utilisateur, formation);
      // The quick-created patient is the one meant, even if another bears the same name.
      if (r.ok && r.fiche?.id && lieAuPatient) setValeurs((v) => ({ ...v, patient_id: r.fiche!.id }));
      if (!r.ok) return r.message || 'Création rapide refusée.';
      const titre = titreFiche(r.fiche ?? valeursRapides);
      await p.charger();
      changerChamp(champ.cle, titre);
      envoyer({ type: 'fermer', couche: 'rapide' });
      p.apresChangement();
      envoyer({ type: 'message', texte: r.message || `${cible.objetCentral} « ${titre} » créé et sélectionné.` });
      return null;
    },
  };
}
