// A practice set up for real: the desktop program as principal with its owner, collaborator
// accounts made through the team screen, LAN sharing on (loopback), a relay standing for the
// Wi-Fi, and one signed-in device per account.
import { nouvelleMaison, type Maison } from '../bureau/programmeBureau';
import { Appareil, Relais } from './appareil';
import { Principal, type SaisieCollaborateur } from './principal';

export interface Clinique {
  principal: Principal;
  relais: Relais;
  appareils: Appareil[];
  comptes: SaisieCollaborateur[];
  /** The host's own address (not through the relay). */
  urlHote: string;
  fermer(): Promise<void>;
}

export const NOUVEAU_PIN = '654321';
export const NOUVEAU_MDP = 'nouveau-secret';

export function compte(identifiant: string, role: SaisieCollaborateur['role']): SaisieCollaborateur {
  return { nomComplet: `Collaborateur ${identifiant}`, identifiant, motDePasse: 'secret1', pin: '112233', role };
}

export async function ouvrirClinique(
  comptes: SaisieCollaborateur[],
  maison: Maison = nouvelleMaison(),
): Promise<Clinique> {
  const principal = await Principal.demarrer(maison);
  let relais: Relais | undefined;
  try {
    await principal.installerProprietaire();
    await principal.ouvrirEquipe();
    const codes: string[] = [];
    for (const c of comptes) codes.push(await principal.creerCollaborateur(c));
    const urlHote = await principal.activerPartage();
    relais = new Relais(Number(new URL(urlHote).port));
    const url = await relais.ouvrir();
    const appareils = comptes.map((c) => new Appareil(url, `Téléphone de ${c.identifiant}`));
    await Promise.all(
      appareils.map((a, i) =>
        a.rejoindreEtConnecter(codes[i]!, comptes[i]!.identifiant, comptes[i]!.pin, comptes[i]!.motDePasse, {
          pin: NOUVEAU_PIN,
          motDePasse: NOUVEAU_MDP,
        }),
      ),
    );
    const r = relais;
    return {
      principal,
      relais: r,
      appareils,
      comptes,
      urlHote,
      async fermer() {
        await r.fermer();
        await principal.fermer();
      },
    };
  } catch (e) {
    await relais?.fermer();
    await principal.fermer();
    throw e;
  }
}
