// The module screen's view and layers as one pure reducer: which view is shown (list, form,
// sheet), which layers are open over it (leave-form dialog, tools panel, row action sheet,
// delete confirmation, quick creation, document preview), the message bar, and the order in
// which the back action closes them. The screen component only stores the state and runs
// effects; records, list state and form values live in the list and form hooks.
import type { DefinitionChamp, Fiche } from '../../model/types';

export type Vue = 'liste' | 'formulaire' | 'fiche';

/** The record a form changes: its id and the version the form was opened on. */
export interface Edition {
  id: string;
  baseVersion: number;
}

export interface DemandeSuppression {
  ids: string[];
  /** Shown in bold in the confirmation. */
  label: string;
}

/** What the document preview shows; the documents part gives it its content. */
export interface ApercuModule {
  titre: string;
  document?: unknown;
}

export interface EtatEcran {
  vue: Vue;
  /** The record of the sheet (kept under the form opened from it). */
  courante: Fiche | null;
  /** On the form: the record being changed, null when creating. */
  edition: Edition | null;
  /** The open form has changes that are not saved. */
  modifie: boolean;
  message: string | null;
  quitter: boolean;
  outils: boolean;
  actionsLigne: Fiche | null;
  suppression: DemandeSuppression | null;
  rapide: DefinitionChamp | null;
  apercu: ApercuModule | null;
}

export const ETAT_ECRAN_INITIAL: EtatEcran = {
  vue: 'liste',
  courante: null,
  edition: null,
  modifie: false,
  message: null,
  quitter: false,
  outils: false,
  actionsLigne: null,
  suppression: null,
  rapide: null,
  apercu: null,
};

/** The layers that can be open over a view, in the order a back action closes them. */
export const ORDRE_RETOUR = ['quitter', 'outils', 'actionsLigne', 'suppression', 'rapide', 'apercu'] as const;
export type Couche = (typeof ORDRE_RETOUR)[number];

export type ActionEcran =
  | { type: 'ouvrirFormulaire'; edition: Edition | null }
  | { type: 'ouvrirFiche'; fiche: Fiche }
  | { type: 'saisie' }
  /** Leave the form or the sheet: a form with changes asks first. */
  | { type: 'quitterVue' }
  | { type: 'revenirListe' }
  | { type: 'message'; texte: string | null }
  | { type: 'ouvrirActions'; fiche: Fiche }
  | { type: 'demanderSuppression'; demande: DemandeSuppression }
  | { type: 'ouvrirRapide'; champ: DefinitionChamp }
  | { type: 'basculerOutils' }
  | { type: 'ouvrirApercu'; apercu: ApercuModule }
  | { type: 'fermer'; couche: Couche }
  /** The records were read again: the sheet shows the fresh copy of its record. */
  | { type: 'relu'; fiches: readonly Fiche[] }
  /** A save went through: back to the list, the saved record becomes the current one. */
  | { type: 'enregistre'; fiche: Fiche; message: string }
  /** A deletion went through: the confirmation closes, and the sheet of a deleted record. */
  | { type: 'supprime'; ids: readonly string[] }
  | { type: 'retour' };

// A message belongs to the view where its action happened: every change of view takes it away
// (a save or a deletion then sets its own message on the list).
const VERS_LISTE = { vue: 'liste', quitter: false, edition: null, modifie: false, message: null } as const;

const FERMEE: { [C in Couche]: Pick<EtatEcran, C> } = {
  quitter: { quitter: false },
  outils: { outils: false },
  actionsLigne: { actionsLigne: null },
  suppression: { suppression: null },
  rapide: { rapide: null },
  apercu: { apercu: null },
};

/** The first open layer, in back order; null when none is open. */
export function coucheOuverte(etat: EtatEcran): Couche | null {
  return ORDRE_RETOUR.find((c) => !!etat[c]) ?? null;
}

/** Whether a back action has something to do here; when not, it goes on to the shell. */
export function retourConsomme(etat: EtatEcran): boolean {
  return coucheOuverte(etat) !== null || etat.vue !== 'liste';
}

function quitterVue(etat: EtatEcran): EtatEcran {
  if (etat.vue === 'formulaire' && etat.modifie) return { ...etat, quitter: true };
  return { ...etat, ...VERS_LISTE };
}

export function reduireEcran(etat: EtatEcran, action: ActionEcran): EtatEcran {
  switch (action.type) {
    case 'ouvrirFormulaire':
      return {
        ...etat,
        vue: 'formulaire',
        edition: action.edition,
        modifie: false,
        quitter: false,
        actionsLigne: null,
        message: null,
      };
    case 'ouvrirFiche':
      return { ...etat, vue: 'fiche', courante: action.fiche, actionsLigne: null, message: null };
    case 'saisie':
      return etat.modifie ? etat : { ...etat, modifie: true };
    case 'quitterVue':
      return quitterVue(etat);
    case 'revenirListe':
      return { ...etat, ...VERS_LISTE };
    case 'message':
      return etat.message === action.texte ? etat : { ...etat, message: action.texte };
    case 'ouvrirActions':
      return { ...etat, actionsLigne: action.fiche };
    case 'demanderSuppression':
      return { ...etat, actionsLigne: null, suppression: action.demande };
    case 'ouvrirRapide':
      return { ...etat, rapide: action.champ };
    case 'basculerOutils':
      return { ...etat, outils: !etat.outils };
    case 'ouvrirApercu':
      return { ...etat, outils: false, actionsLigne: null, apercu: action.apercu };
    case 'fermer':
      return etat[action.couche] ? { ...etat, ...FERMEE[action.couche] } : etat;
    case 'relu': {
      const c = etat.courante;
      if (!c || !c.id) return etat;
      const fraiche = action.fiches.find((f) => f.id === c.id);
      return fraiche && fraiche !== c ? { ...etat, courante: fraiche } : etat;
    }
    case 'enregistre':
      return { ...etat, ...VERS_LISTE, courante: action.fiche, message: action.message };
    case 'supprime': {
      const ouverte = etat.vue === 'fiche' && !!etat.courante && action.ids.includes(String(etat.courante.id));
      return { ...etat, ...(ouverte ? VERS_LISTE : {}), suppression: null };
    }
    case 'retour': {
      const couche = coucheOuverte(etat);
      if (couche) return { ...etat, ...FERMEE[couche] };
      return etat.vue === 'liste' ? etat : quitterVue(etat);
    }
  }
}
