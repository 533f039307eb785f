// The list view of the module screen: header, indicator strip, search and filter bar, the
// list tools, the selection bar, the empty states and the records table.
import type { DefinitionModule, Fiche } from '../../model/types';
import { BarreAlignement } from '../documents/BarreAlignement';
import type { ApercuDocument, DocumentsModule } from '../documents/useDocumentsModule';
import type { EtatEcran } from './etatEcran';
import { ListeFiches } from './ListeFiches';
import { champStatut, texteCompteur, texteNombre } from './listeModule';
import { OutilsListe } from './OutilsListe';
import type { Envoyer } from './useEtatEcran';
import type { ListeModule } from './useListeModule';

export interface ProprietesVueListe {
  module: DefinitionModule;
  liste: ListeModule;
  etat: EtatEcran;
  envoyer: Envoyer;
  telephone: boolean;
  formation: boolean;
  devise: string;
  peutEcrire: boolean;
  peutSupprimer: boolean;
  onNouveau(): void;
  onOuvrir(fiche: Fiche): void;
  onModifier(fiche: Fiche): void;
  onSupprimer(ids: string[], label: string): void;
  documents: DocumentsModule;
  ouvrirApercu(apercu: ApercuDocument): void;
}

export function EnTeteListe({ module, liste, formation, peutEcrire }: ProprietesVueListe) {
  return (
    <header class="korval-module-entete">
      <div>
        <h2 class="korval-module-titre">{module.nom}</h2>
        <div class="korval-module-compteur">
          {liste.provisoire
            ? texteNombre(liste.provisoire.total, liste.provisoire.exemples, peutEcrire)
            : liste.toutes
              ? texteCompteur(liste.retenues, peutEcrire)
              : ''}
        </div>
      </div>
      {formation && <span class="korval-badge orange">Mode formation</span>}
    </header>
  );
}

export function VueListe(p: ProprietesVueListe) {
  const { module, liste } = p;
  const statut = champStatut(module);
  const { selection } = liste;
  return (
    <>
      <div class="korval-indicateurs" role="list">
        {liste.indicateurs.map((i) => (
          <div class="korval-indicateur korval-carte" role="listitem">
            <div class="korval-indicateur-libelle">{i.libelle}</div>
            <div class="korval-indicateur-valeur">{i.valeur}</div>
          </div>
        ))}
      </div>
      <div class="korval-barre-liste">
        <input
          type="search"
          class="korval-recherche"
          placeholder="Rechercher…"
          aria-label={`Rechercher dans ${module.nom}`}
          value={liste.recherche}
          onInput={(e) => liste.changerRecherche((e.target as HTMLInputElement).value)}
        />
        {statut && (
          <select
            aria-label="Filtrer par statut"
            value={liste.filtre}
            onChange={(e) => liste.changerFiltre((e.target as HTMLSelectElement).value)}
          >
            <option value="TOUS">Tous</option>
            {(statut.options ?? []).map((o) => (
              <option value={o}>{o}</option>
            ))}
          </select>
        )}
        {p.peutEcrire && (
          <button
            type="button"
            class="korval-bouton primaire korval-ajouter"
            aria-label={`Ajouter ${module.objetCentral}`}
            title={`Ajouter ${module.objetCentral}`}
            onClick={p.onNouveau}
          >
            +
          </button>
        )}
      </div>
      <OutilsListe
        module={module}
        // Only the head is in order for a moment after opening: the tools take the whole list.
        fiches={liste.complet ? liste.filtrees : liste.retenues}
        telephone={p.telephone}
        peutEcrire={p.peutEcrire}
        ouvert={p.etat.outils}
        envoyer={p.envoyer}
        documents={p.documents}
        ouvrirApercu={p.ouvrirApercu}
      />
      {p.documents.modeAlignement && (
        <BarreAlignement
          module={module}
          reglages={p.documents.reglages}
          cible={p.documents.cible}
          numeroLigne={
            p.documents.cible
              ? liste.filtrees.findIndex((f) => String(f.id) === p.documents.cible!.ligneId) + 1
              : undefined
          }
          portee={p.documents.portee}
          onPortee={p.documents.setPortee}
          onReglages={p.documents.setReglages}
        />
      )}
      {(selection.size > 0 || liste.retenues.length > 0 || !!liste.provisoire) && (
        // The bar's place is kept while nothing is ticked: ticking a row must not move the
        // rows under the pointer.
        <div class="korval-emplacement-selection">
          {selection.size > 0 && (
            <div class="korval-barre-selection">
              <span>{selection.size} sélectionné(s)</span>
              {p.peutSupprimer && (
                <button
                  type="button"
                  class="korval-bouton destructif compact"
                  onClick={() => p.onSupprimer([...selection], `${selection.size} élément(s) sélectionné(s)`)}
                >
                  Supprimer ({selection.size})
                </button>
              )}
              <button
                type="button"
                class="korval-bouton compact"
                onClick={() =>
                  void p.documents.exporterSelection(
                    (liste.complet ? liste.filtrees : liste.retenues).filter((f) => selection.has(String(f.id))),
                  )
                }
              >
                Exporter PDF sélection
              </button>
            </div>
          )}
        </div>
      )}
      {liste.toutes === null && !liste.provisoire ? (
        <p class="korval-vide korval-chargement" aria-busy="true">
          Chargement des données locales...
        </p>
      ) : liste.toutes?.length === 0 ? (
        <div class="korval-vide korval-carte">
          <p>Aucun élément enregistré dans {module.nom}.</p>
          {p.peutEcrire && (
            <button type="button" class="korval-bouton primaire" onClick={p.onNouveau}>
              Créer le premier élément
            </button>
          )}
        </div>
      ) : liste.retenues.length === 0 && !liste.provisoire ? (
        <div class="korval-vide korval-carte">
          <p>Aucun résultat ne correspond à votre recherche ou à vos filtres.</p>
          <button type="button" class="korval-bouton" onClick={liste.effacerFiltres}>
            Effacer les filtres
          </button>
        </div>
      ) : (
        <ListeFiches
          module={module}
          fiches={liste.filtrees}
          total={liste.complet ? undefined : (liste.provisoire?.total ?? liste.retenues.length)}
          // Alignment is edited on the full table, even in the phone layout.
          telephone={p.telephone && !p.documents.modeAlignement}
          devise={p.devise}
          documents={p.documents}
          tri={liste.tri}
          selection={selection}
          peutEcrire={p.peutEcrire}
          defilementInitial={liste.defilement}
          onDefilement={liste.suivreDefilement}
          onTrier={liste.trierPar}
          onBasculer={liste.basculer}
          onToutBasculer={liste.toutBasculer}
          onOuvrir={p.onOuvrir}
          onModifier={p.onModifier}
          onActions={(fiche) => p.envoyer({ type: 'ouvrirActions', fiche })}
        />
      )}
    </>
  );
}
