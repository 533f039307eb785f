// WhatsApp's click-to-chat link with a ready text (a record's summary, an invitation): the
// native link command on the desktop, a new browser tab (no opener, no referrer) elsewhere or
// when the command fails. The user still presses Send in WhatsApp and chooses who receives it.
import type { DefinitionModule, Fiche } from '../model/types';
import { formaterMontant } from '../model/nombres';
import { invoquerNatif, pontNatifDisponible } from '../platform/pontNatif';
import { ouvrirFenetre } from '../platform/page';
import type { Structure } from '../store';
import { estColonneMontant } from '../model/colonnes';

/**
 * No contact is built in: a patient's summary must not go to a fixed number by default, so
 * with no digit the link opens WhatsApp's contact choice.
 */
export const NUMERO_WHATSAPP_DEFAUT = '';
export const ADRESSE_WHATSAPP = 'https://wa.me';
export const MSG_WHATSAPP_OUVERT = 'WhatsApp ouvert avec le récapitulatif de la fiche.';

export function resumeWhatsApp(
  module: DefinitionModule,
  fiche: Fiche,
  structure: Pick<Structure, 'nomOrganisme' | 'devise'>,
): string {
  const lignes = [`*${structure.nomOrganisme} — ${module.objetCentral}*`];
  for (const champ of module.champs) {
    const v = fiche[champ.cle];
    if (v === undefined || v === null || String(v).trim() === '') continue;
    const texte = estColonneMontant(champ) ? formaterMontant(v, structure.devise || 'FCFA') : String(v);
    lignes.push(`- ${champ.libelle} : ${texte}`);
  }
  return lignes.join('\n');
}

export function lienWhatsApp(texte: string, numero: string = NUMERO_WHATSAPP_DEFAUT): string {
  const chiffres = String(numero ?? '').replace(/\D/g, '') || NUMERO_WHATSAPP_DEFAUT.replace(/\D/g, '');
  return `${ADRESSE_WHATSAPP}/${chiffres}?text=${encodeURIComponent(texte)}`;
}

export interface OuvertureLien {
  pontDisponible: () => boolean;
  invoquer: (nom: string, args: Record<string, unknown>) => Promise<unknown>;
  ouvrirOnglet: (url: string) => void;
}

const OUVERTURE: OuvertureLien = {
  pontDisponible: pontNatifDisponible,
  invoquer: invoquerNatif,
  ouvrirOnglet: ouvrirFenetre,
};

export async function ouvrirWhatsApp(
  texte: string,
  numero: string = NUMERO_WHATSAPP_DEFAUT,
  ouverture: OuvertureLien = OUVERTURE,
): Promise<void> {
  const url = lienWhatsApp(texte, numero);
  if (ouverture.pontDisponible()) {
    try {
      await ouverture.invoquer('ouvrir_url_externe', { url });
      return;
    } catch {
      /* a new tab instead */
    }
  }
  ouverture.ouvrirOnglet(url);
}

/** Composes and opens the summary; the message goes to the module screen's message bar. */
export async function partagerFicheWhatsApp(
  module: DefinitionModule,
  fiche: Fiche,
  structure: Pick<Structure, 'nomOrganisme' | 'devise'>,
  ouverture: OuvertureLien = OUVERTURE,
): Promise<string> {
  await ouvrirWhatsApp(resumeWhatsApp(module, fiche, structure), NUMERO_WHATSAPP_DEFAUT, ouverture);
  return MSG_WHATSAPP_OUVERT;
}
