// The fields of a record form or of the quick-creation dialog, laid out in rows by width
// class (computers) or in half/full columns (phones). Each field: label with " *", a "?"
// mark carrying the hint, the control, the hint line and its error.
import { formaterMontant, formaterNombre } from '../../model/nombres';
import type { DefinitionChamp, Fiche } from '../../model/types';
import { ChampDate } from '../saisie/ChampDate';
import { ChampNombre } from '../saisie/ChampNombre';
import { estColonneMontant } from '../../model/colonnes';
import { agencerLignes, type EntreeAgencement } from './agencement';
import { colonnesMobiles, presentationChamp } from './presentationChamp';
import './formulaire.css';

export interface ProprietesGrille {
  prefixe: string;
  champs: readonly DefinitionChamp[];
  valeurs: Fiche;
  erreurs: Record<string, string>;
  devise: string;
  /** Quick creation: 50 % for a field missing from the layout, no empty choice in drop-downs. */
  rapide?: boolean;
  /** Titles offered by reference fields, per referenced table. */
  suggestions?: Record<string, string[]>;
  /** Given when the role may write: the "+" beside a reference field. */
  creationRapide?: (champ: DefinitionChamp) => void;
  objetReference?: (table: string) => string;
  onChange(cle: string, valeur: unknown): void;
}

const estTelephone = (cle: string) => /telephone|tel|whatsapp/i.test(cle);

export function GrilleChamps(p: ProprietesGrille) {
  const agencement = agencerLignes(p.champs);
  const mobiles = colonnesMobiles(p.champs, p.devise);
  // Fields of one computed row share a line (computers); below 768 px the rows dissolve into the
  // grid's own flow.
  const rangees: { index: number; champs: DefinitionChamp[] }[] = [];
  for (const champ of p.champs) {
    const index = agencement[champ.cle]?.ligneIndex ?? 0;
    const derniere = rangees[rangees.length - 1];
    if (derniere && derniere.index === index) derniere.champs.push(champ);
    else rangees.push({ index, champs: [champ] });
  }
  return (
    <div class="korval-grille-champs">
      {rangees.map((rangee) => (
        <div class="korval-rangee-champs">
          {rangee.champs.map((champ) => {
            const place: EntreeAgencement =
              agencement[champ.cle] ??
              ({
                cle: champ.cle,
                profil: 'modere',
                poidsBase: 20,
                pourcentage: p.rapide ? 50 : 25,
                ligneIndex: 0,
              } as const);
            const pres = presentationChamp(champ, p.devise);
            const id = `${p.prefixe}-${champ.cle}`;
            const erreur = p.erreurs[champ.cle];
            const idErreur = `${id}-erreur`;
            const idAide = `${id}-aide`;
            const valeur = p.valeurs[champ.cle];
            const texte = valeur === undefined || valeur === null ? '' : String(valeur);
            const change = (v: unknown) => p.onChange(champ.cle, v);
            const communs = {
              id,
              placeholder: pres.placeholder,
              title: pres.tooltip,
              'aria-invalid': erreur ? ('true' as const) : undefined,
              'aria-describedby': erreur ? idErreur : idAide,
            };
            let controle;
            switch (champ.type) {
              case 'date':
                controle = (
                  <ChampDate
                    id={id}
                    libelle={champ.libelle}
                    valeur={texte}
                    obligatoire={champ.obligatoire}
                    erreurFormulaire={erreur}
                    placeholder="JJ/MM/AAAA"
                    title={pres.tooltip}
                    onChange={change}
                  />
                );
                break;
              case 'entier':
              case 'montant':
                controle = (
                  <ChampNombre
                    id={id}
                    valeur={valeur}
                    placeholder={pres.placeholder}
                    title={pres.tooltip}
                    invalide={!!erreur}
                    decritPar={erreur ? idErreur : idAide}
                    onChange={change}
                  />
                );
                break;
              case 'calcule':
                controle = (
                  <input
                    {...communs}
                    type="text"
                    readOnly
                    tabIndex={-1}
                    class="korval-calcule"
                    value={estColonneMontant(champ) ? formaterMontant(valeur, p.devise) : formaterNombre(valeur)}
                  />
                );
                break;
              case 'select':
              case 'statut':
                controle = (
                  <select {...communs} value={texte} onChange={(e) => change((e.target as HTMLSelectElement).value)}>
                    {!p.rapide && <option value="">Sélectionner...</option>}
                    {texte && !(champ.options ?? []).includes(texte) && <option value={texte}>{texte}</option>}
                    {(champ.options ?? []).map((o) => (
                      <option value={o}>{o}</option>
                    ))}
                  </select>
                );
                break;
              case 'textarea':
                controle = (
                  <textarea
                    {...communs}
                    rows={3}
                    value={texte}
                    onInput={(e) => change((e.target as HTMLTextAreaElement).value)}
                  />
                );
                break;
              default: {
                const liste = champ.reference ? `${id}-suggestions` : undefined;
                controle = (
                  <div class={champ.reference ? 'korval-reference' : undefined}>
                    <input
                      {...communs}
                      type={estTelephone(champ.cle) ? 'tel' : 'text'}
                      autoComplete="off"
                      list={liste}
                      value={texte}
                      onInput={(e) => change((e.target as HTMLInputElement).value)}
                    />
                    {champ.reference && (
                      <datalist id={liste}>
                        {(p.suggestions?.[champ.reference] ?? []).map((s) => (
                          <option value={s} />
                        ))}
                      </datalist>
                    )}
                    {champ.reference && p.creationRapide && (
                      <button
                        type="button"
                        class="korval-bouton compact korval-plus-reference"
                        title={`Créer rapidement : ${p.objetReference?.(champ.reference) ?? ''}`}
                        aria-label={`Créer rapidement : ${p.objetReference?.(champ.reference) ?? ''}`}
                        onClick={() => p.creationRapide?.(champ)}
                      >
                        +
                      </button>
                    )}
                  </div>
                );
              }
            }
            const compact = place.profil === 'compact';
            return (
              <div
                class={`korval-champ korval-champ-${place.profil} korval-type-${champ.type ?? 'texte'} ${mobiles[champ.cle] === 'half' ? 'demi' : 'plein'}${compact ? ' centre' : ''}${erreur ? ' en-erreur' : ''}`}
                style={{ '--largeur': `${place.pourcentage}%` }}
                data-cle={champ.cle}
                data-ligne={place.ligneIndex}
              >
                <div class="korval-champ-entete">
                  {/* Only the label's text is cut by "…": the star stays, the full label is in the tooltip. */}
                  <label for={id} title={pres.tooltip}>
                    <span class="korval-libelle-texte">{pres.label}</span>
                    {champ.obligatoire && <span class="korval-obligatoire"> *</span>}
                  </label>
                  <span class="korval-aide-marque" title={pres.hint} aria-hidden="true">
                    ?
                  </span>
                </div>
                {controle}
                <div class="korval-champ-aide" id={idAide}>
                  {pres.hint}
                </div>
                {erreur && champ.type !== 'date' && (
                  <div class="korval-champ-erreur" id={idErreur} role="alert">
                    {erreur}
                  </div>
                )}
              </div>
            );
          })}
        </div>
      ))}
    </div>
  );
}
