// Opening WhatsApp with a ready text: the native link command on the desktop, a new browser
// window elsewhere or when the command fails.
import { invoquerNatif, pontNatifDisponible } from '../platform/pontNatif';
import { ouvrirFenetre } from '../platform/page';

/** Default contact when a number holds no digit: none set in this build, so WhatsApp asks. */
export const NUMERO_WHATSAPP_DEFAUT = '';

export function lienWhatsApp(texte: string, numero: string): string {
  const chiffres = String(numero ?? '').replace(/\D/g, '') || NUMERO_WHATSAPP_DEFAUT.replace(/\D/g, '');
  return `https://wa.me/${chiffres}?text=${encodeURIComponent(texte)}`;
}

export async function ouvrirWhatsApp(texte: string, numero: string = NUMERO_WHATSAPP_DEFAUT): Promise<void> {
  const url = lienWhatsApp(texte, numero);
  if (pontNatifDisponible()) {
    try {
      await invoquerNatif('ouvrir_url_externe', { url });
      return;
    } catch {
      /* fall back to a browser window */
    }
  }
  ouvrirFenetre(url);
}
