// The four Roboto faces of the documents, fetched from the application's own files. Imported
// only by the PDF writer's loader, so neither the fonts nor their addresses weigh on the
// first screen.
import italique from 'pdfmake/fonts/Roboto/Roboto-Italic.ttf?url';
import moyen from 'pdfmake/fonts/Roboto/Roboto-Medium.ttf?url';
import moyenItalique from 'pdfmake/fonts/Roboto/Roboto-MediumItalic.ttf?url';
import normal from 'pdfmake/fonts/Roboto/Roboto-Regular.ttf?url';
import { chargerRessource } from '../platform/ressources';

export const ADRESSES_POLICES: Record<string, string> = {
  'Roboto-Regular.ttf': normal,
  'Roboto-Medium.ttf': moyen,
  'Roboto-Italic.ttf': italique,
  'Roboto-MediumItalic.ttf': moyenItalique,
};

function versBase64(octets: ArrayBuffer): string {
  const vue = new Uint8Array(octets);
  let binaire = '';
  for (let i = 0; i < vue.length; i += 0x8000) binaire += String.fromCharCode(...vue.subarray(i, i + 0x8000));
  return btoa(binaire);
}

export async function chargerPolicesRoboto(): Promise<Record<string, string>> {
  const paires = await Promise.all(
    Object.entries(ADRESSES_POLICES).map(async ([nom, adresse]) => {
      const reponse = await chargerRessource(adresse);
      if (!reponse.ok) throw new Error(`police ${nom} introuvable (${reponse.status})`);
      return [nom, versBase64(await reponse.arrayBuffer())] as const;
    }),
  );
  return Object.fromEntries(paires);
}
