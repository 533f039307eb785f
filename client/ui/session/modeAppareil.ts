// Principal or secondary device, decided once per page load: a page served by the LAN host
// carries its marker, the join path or an invitation parameter.
export function pageDeLHoteWifi(doc: Document = document, adresse: Location = location): boolean {
  if (doc.querySelector('meta[name="korval-wifi-host"][content="1"]')) return true;
  if (/\/rejoindre-equipe\/?$/.test(adresse.pathname)) return true;
  return new URLSearchParams(adresse.search).has('invite');
}
