// Account table of the team screen, reloaded from the store on arrival and whenever the
// coordination reports written accounts.
import { useEffect, useState } from 'preact/hooks';
import { libelleRole, lireComptes, type Compte } from '../../store';
import { basculerActifCollaborateur, inviterCollaborateur } from '../../team/collaborateurs';
import { Icone } from '../composants/Icone';
import type { Message } from './BlocWifi';
import { useEtatEquipe } from './useEquipe';

export function TableComptes({ afficher }: { afficher: (m: Message) => void }) {
  const { versionComptes } = useEtatEquipe();
  const [comptes, setComptes] = useState<Compte[] | null>(null);
  const [occupe, setOccupe] = useState<string | null>(null);

  useEffect(() => {
    let vivant = true;
    lireComptes()
      .then((c) => vivant && setComptes(c))
      .catch(() => {
        if (!vivant) return;
        setComptes([]);
        afficher({ texte: "La liste des comptes n'a pas pu être lue.", erreur: true });
      });
    return () => {
      vivant = false;
    };
  }, [versionComptes, afficher]);

  const agir = async (id: string, action: () => Promise<{ ok: boolean; message: string } | null>) => {
    setOccupe(id);
    const r = await action();
    setOccupe(null);
    if (r) afficher({ texte: r.message, erreur: !r.ok });
  };

  return (
    <div class="korval-carte">
      <h2 class="korval-titre-section">Comptes de l'équipe</h2>
      <div class="korval-tableau-defilant" tabIndex={0} aria-label="Comptes de l'équipe">
        <table class="korval-tableau korval-equipe-comptes">
          <thead>
            <tr>
              <th scope="col">Identifiant</th>
              <th scope="col">Nom</th>
              <th scope="col">Rôle</th>
              <th scope="col">Premier accès</th>
              <th scope="col">Statut</th>
              <th scope="col">Actions</th>
            </tr>
          </thead>
          <tbody>
            {(comptes ?? []).map((c) => {
              const maitre = c.role === 'proprietaire';
              return (
                <tr key={c.id}>
                  <td class="korval-mono">{c.identifiant}</td>
                  <td>{c.nom_complet}</td>
                  <td>{libelleRole(c.role)}</td>
                  <td>
                    {maitre ? (
                      '—'
                    ) : c.premier_acces === true ? (
                      <span class="korval-badge orange">À personnaliser</span>
                    ) : (
                      <span class="korval-badge vert">Personnalisé</span>
                    )}
                  </td>
                  <td>
                    {c.actif === true ? (
                      <span class="korval-badge vert">Actif</span>
                    ) : (
                      <span class="korval-badge rouge">Révoqué</span>
                    )}
                  </td>
                  <td class="korval-equipe-actions-ligne">
                    {maitre ? (
                      <span class="korval-attenue">Maître</span>
                    ) : (
                      <>
                        {c.actif === true && (
                          <button
                            type="button"
                            class="korval-bouton compact"
                            disabled={occupe === c.id}
                            onClick={() => void agir(c.id, () => inviterCollaborateur(c))}
                          >
                            <Icone nom="code-qr" taille={16} />
                            Inviter (15 min)
                          </button>
                        )}
                        <button
                          type="button"
                          class={`korval-bouton compact ${c.actif === true ? 'destructif' : ''}`}
                          disabled={occupe === c.id}
                          onClick={() => void agir(c.id, () => basculerActifCollaborateur(c.id))}
                        >
                          {c.actif === true ? 'Révoquer' : 'Réactiver'}
                        </button>
                      </>
                    )}
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    </div>
  );
}
