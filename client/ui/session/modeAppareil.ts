// What the page itself says about where it comes from, read once per page load: the LAN host's
// marker, the join path and the invitation parameter.
import { adressePage } from '../../platform/page';
import { pontNatifDisponible } from '../../platform/pontNatif';
import type { IndicesPage } from '../../team/secondaire';

export function indicesPage(
  doc: Document = document,
  adresse: { pathname: string; search: string } = adressePage(),
): IndicesPage {
  return {
    invite: (new URLSearchParams(adresse.search).get('invite') ?? '').trim(),
    cheminRejoindre: adresse.pathname.includes('/rejoindre-equipe'),
    marqueur: doc.querySelector('meta[name="korval-wifi-host"]') !== null,
    natif: pontNatifDisponible(),
  };
}
