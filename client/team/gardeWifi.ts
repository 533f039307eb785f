// The owner's answer to repeated failed sign-ins on the LAN host: a device (an address, or a
// device credential) that keeps failing is blocked, and unblocked when it was a mistake. The
// host's list of attempts comes with each pull and each state read.
import { texteErreur } from '../model/valeurs';
import { ajouterJournal } from '../store';
import { invoquerNatif } from '../platform/pontNatif';
import {
  etatWifiDepuis,
  lireEtatEquipe,
  modifierEtatEquipe,
  utilisateurJournal,
  type TentativeWifi,
} from './etatEquipe';

export interface ResultatBlocage {
  ok: boolean;
  message: string;
}

/** Who failed, as the owner reads it: "gest.a — Téléphone / Tablette Android (192.168.1.20)". */
export function libelleTentative(t: TentativeWifi): string {
  const ou = t.appareil && t.appareil !== t.adresse ? `${t.appareil} (${t.adresse})` : t.adresse;
  return `${t.identifiant} — ${ou}`;
}

async function relireEtat(): Promise<void> {
  const brut = await invoquerNatif<string>('etat_serveur_wifi');
  const wifi = lireEtatEquipe().wifi;
  const lu = etatWifiDepuis(typeof brut === 'string' ? JSON.parse(brut) : brut, wifi);
  modifierEtatEquipe({ wifi: { ...wifi, tentatives: lu.tentatives, ecriture_impossible: lu.ecriture_impossible } });
}

export async function changerBlocageWifi(t: TentativeWifi, bloquer: boolean): Promise<ResultatBlocage> {
  const libelle = libelleTentative(t);
  try {
    await invoquerNatif(bloquer ? 'bloquer_appareil_wifi' : 'debloquer_appareil_wifi', { cle: t.cle });
    await ajouterJournal(
      utilisateurJournal(),
      bloquer ? 'BLOCAGE_APPAREIL_WIFI' : 'DEBLOCAGE_APPAREIL_WIFI',
      libelle,
      t.cle,
    );
    await relireEtat().catch(() => undefined);
    return {
      ok: true,
      message: bloquer
        ? `Appareil bloqué : ${libelle}. Ses prochaines tentatives de connexion sont refusées.`
        : `Appareil débloqué : ${libelle}. Il peut de nouveau se connecter.`,
    };
  } catch (e) {
    return {
      ok: false,
      message: `${bloquer ? 'Blocage' : 'Déblocage'} de l'appareil impossible : ${texteErreur(e)}`,
    };
  }
}
