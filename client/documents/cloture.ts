// The cash close as documents: the A4 page (one row per payment mode, then the cash count and
// the cancelled invoices left out) that prints and saves like every other document, and the
// text summary sent by WhatsApp to the owner. Pure: the close is computed by the model.
import { formaterMontant } from '../model/nombres';
import type { Cloture } from '../model/paiements';
import type { Structure } from '../store';
import type { DocumentA4 } from './documentA4';

export interface DonneesCloture {
  cloture: Cloture;
  especesComptees: number;
  /** Who closed (full name or identifier). */
  par: string;
  /** Instant text shown in the document ("JJ/MM/AAAA HH:MM"). */
  le?: string;
}

const ecartTexte = (ecart: number, devise: string) =>
  ecart === 0 ? `0 ${devise} (caisse juste)` : `${ecart > 0 ? '+' : '−'}${formaterMontant(Math.abs(ecart), devise)}`;

export function documentCloture(d: DonneesCloture, structure: Structure): DocumentA4 {
  const devise = structure.devise || 'FCFA';
  const { cloture } = d;
  const ecart = d.especesComptees - cloture.especesAttendues;
  const lignes: string[][] = cloture.parMode.map((t) => [t.mode, String(t.nombre), formaterMontant(t.montant, devise)]);
  if (lignes.length === 0) lignes.push(['Aucun paiement reçu ce jour', '0', formaterMontant(0, devise)]);
  lignes.push(
    ['Espèces attendues en caisse', '', formaterMontant(cloture.especesAttendues, devise)],
    ['Espèces comptées', '', formaterMontant(d.especesComptees, devise)],
    ['Écart de caisse', '', ecartTexte(ecart, devise)],
    [
      'Factures annulées (exclues)',
      String(cloture.facturesAnnulees.length),
      cloture.facturesAnnulees.join(', ') || '—',
    ],
    ['Clôturée par', '', `${d.par}${d.le ? ` — ${d.le}` : ''}`],
  );
  if (cloture.sansReference > 0)
    lignes.push(['Paiements mobile money sans référence', String(cloture.sansReference), '']);
  return {
    titre: `Clôture de caisse du ${cloture.jour}`,
    reference: `CLOTURE-${cloture.jour.split('/').reverse().join('')}`,
    dateDocument: cloture.jour,
    structure,
    entetes: ['Mode de règlement', 'Nombre', 'Montant'],
    lignes,
    ligneTotaux: ['Total encaissé', String(cloture.nombre), formaterMontant(cloture.total, devise)],
    alignements: ['left', 'center', 'right'],
    signable: true,
    orientation: 'portrait',
  };
}

export function resumeCloture(d: DonneesCloture, structure: Pick<Structure, 'nomOrganisme' | 'devise'>): string {
  const devise = structure.devise || 'FCFA';
  const { cloture } = d;
  const ecart = d.especesComptees - cloture.especesAttendues;
  const lignes = [`*${structure.nomOrganisme} — Clôture de caisse du ${cloture.jour}*`];
  for (const t of cloture.parMode) lignes.push(`- ${t.mode} : ${formaterMontant(t.montant, devise)} (${t.nombre})`);
  lignes.push(
    `Total encaissé : ${formaterMontant(cloture.total, devise)} (${cloture.nombre} paiement(s))`,
    `Espèces attendues : ${formaterMontant(cloture.especesAttendues, devise)}`,
    `Espèces comptées : ${formaterMontant(d.especesComptees, devise)}`,
    `Écart : ${ecartTexte(ecart, devise)}`,
  );
  if (cloture.facturesAnnulees.length)
    lignes.push(`Factures annulées exclues : ${cloture.facturesAnnulees.join(', ')}`);
  lignes.push(`Clôturée par ${d.par}${d.le ? ` le ${d.le}` : ''}`);
  return lignes.join('\n');
}
