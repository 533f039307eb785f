// A patient's phone number in the international form WhatsApp links need, from the number as
// typed and the structure's country. Each country's numbering plan is a row of a fixed table:
// its calling code, how many digits follow it, and whether a national leading 0 is dropped
// (Gabon, DR Congo) or is part of the number (Congo, Bénin, Côte d'Ivoire).
import { paysParCode, PAYS } from './pays';

interface Plan {
  indicatif: string;
  chiffres: number;
  /** The national form starts with a trunk 0 that the international form drops. */
  zeroNational: boolean;
}

const PLANS: Readonly<Record<string, Plan>> = {
  CM: { indicatif: '237', chiffres: 9, zeroNational: false },
  CF: { indicatif: '236', chiffres: 8, zeroNational: false },
  CG: { indicatif: '242', chiffres: 9, zeroNational: false },
  GA: { indicatif: '241', chiffres: 8, zeroNational: true },
  TD: { indicatif: '235', chiffres: 8, zeroNational: false },
  BJ: { indicatif: '229', chiffres: 10, zeroNational: false },
  BF: { indicatif: '226', chiffres: 8, zeroNational: false },
  CI: { indicatif: '225', chiffres: 10, zeroNational: false },
  ML: { indicatif: '223', chiffres: 8, zeroNational: false },
  NE: { indicatif: '227', chiffres: 8, zeroNational: false },
  SN: { indicatif: '221', chiffres: 9, zeroNational: false },
  TG: { indicatif: '228', chiffres: 8, zeroNational: false },
  CD: { indicatif: '243', chiffres: 9, zeroNational: true },
};

export type NumeroInternational = { ok: true; numero: string } | { ok: false; raison: string };

export const MSG_SANS_NUMERO = 'Aucun numéro de téléphone enregistré pour ce patient.';

/**
 * The digits WhatsApp expects (calling code then the number, no "+"). A number typed with "+"
 * or "00" keeps its own calling code; a national number takes the country's. A number whose
 * length does not fit the plan gives no link but the reason, so nobody is messaged by mistake.
 */
export function numeroInternational(saisi: unknown, paysCode: string | undefined): NumeroInternational {
  const brut = String(saisi ?? '').trim();
  const chiffres = brut.replace(/\D/g, '');
  if (!chiffres) return { ok: false, raison: MSG_SANS_NUMERO };
  const pays = paysParCode(paysCode);
  const plan = PLANS[pays.code] ?? PLANS.CG!;
  if (brut.startsWith('+') || chiffres.startsWith('00')) {
    const complet = brut.startsWith('+') ? chiffres : chiffres.slice(2);
    // Only the country's own plan is known well enough to check; other codes are kept as typed.
    if (complet.startsWith(plan.indicatif) && complet.length !== plan.indicatif.length + plan.chiffres)
      return { ok: false, raison: raisonLongueur(pays.nom, plan, complet.length - plan.indicatif.length) };
    if (complet.length < 8 || complet.length > 15)
      return { ok: false, raison: `Numéro international incomplet ou trop long : « ${brut} ».` };
    return { ok: true, numero: complet };
  }
  let national = chiffres;
  if (plan.zeroNational && national.length === plan.chiffres + 1 && national.startsWith('0'))
    national = national.slice(1);
  else if (national.length === plan.indicatif.length + plan.chiffres && national.startsWith(plan.indicatif))
    national = national.slice(plan.indicatif.length);
  if (national.length !== plan.chiffres) return { ok: false, raison: raisonLongueur(pays.nom, plan, national.length) };
  return { ok: true, numero: plan.indicatif + national };
}

function raisonLongueur(nomPays: string, plan: Plan, lus: number): string {
  return `Numéro invalide pour ${nomPays} : ${plan.chiffres} chiffres attendus après +${plan.indicatif}, ${lus} saisis.`;
}

/** Countries whose plan is known: every country of the list. */
export const PAYS_AVEC_PLAN = PAYS.filter((p) => p.code in PLANS).map((p) => p.code);
