// Delivery of the exchange files, which run to tens of megabytes: a browser download takes
// the bytes as they are, and only the desktop bridge gets them as base64 text. Both go through
// enregistrerFichier, so the messages are the saving routine's own.
import {
  enregistrerFichier,
  telechargerNavigateur,
  type ResultatEnregistrement,
} from '../documents/enregistrerFichier';
import { invoquerNatif, pontNatifDisponible } from '../platform/pontNatif';
import { octetsEnBase64 } from './format';

export async function livrerFichier(
  nom: string,
  typeMime: string,
  octets: Uint8Array,
): Promise<ResultatEnregistrement> {
  if (pontNatifDisponible()) return enregistrerFichier(nom, typeMime, await octetsEnBase64(octets));
  return enregistrerFichier(nom, typeMime, '', false, {
    pontDisponible: () => false,
    invoquer: invoquerNatif,
    telecharger: (_vide, n, m) => telechargerNavigateur(octets, n, m),
  });
}
