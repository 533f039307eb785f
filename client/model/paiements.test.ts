import { describe, expect, it } from 'vitest';
import {
  calculerCloture,
  ecartCaisse,
  paiementsDeLaPeriode,
  statutApresPaiements,
  totalPaye,
  verifierPaiement,
} from './paiements';
import type { Fiche } from './types';

const J = '10/06/2026';
const LENDEMAIN = '11/06/2026';

// Three invoices of one day: one paid in cash before payments were recorded one by one
// (implied payment), one paid half by MTN that day and the rest in cash the next day, one
// paid by Airtel then cancelled.
const FACTURES: Fiche[] = [
  {
    id: 'f1',
    numero_recu: 'REC-1',
    date_facture: J,
    montant_total: 45000,
    montant_verse: 45000,
    mode_reglement: 'Espèces',
    statut: 'Payée',
  },
  {
    id: 'f2',
    numero_recu: 'REC-2',
    date_facture: J,
    montant_total: 30000,
    montant_verse: 30000,
    mode_reglement: 'MTN Mobile Money',
    statut: 'Payée',
  },
  {
    id: 'f3',
    numero_recu: 'REC-3',
    date_facture: J,
    montant_total: 65000,
    montant_verse: 65000,
    mode_reglement: 'Airtel Money',
    statut: 'Annulée',
  },
];
const PAIEMENTS: Fiche[] = [
  { id: 'p1', facture_id: 'f2', date_paiement: J, montant: 20000, mode: 'MTN Mobile Money', reference: 'MP240610.1' },
  { id: 'p2', facture_id: 'f2', date_paiement: LENDEMAIN, montant: 10000, mode: 'Espèces', reference: '' },
];

describe('calculerCloture', () => {
  it('the invoices’ day: by mode, the cancelled invoice left out and named', () => {
    const c = calculerCloture(J, FACTURES, PAIEMENTS);
    expect(c.parMode).toEqual([
      { mode: 'Espèces', nombre: 1, montant: 45000 },
      { mode: 'MTN Mobile Money', nombre: 1, montant: 20000 },
    ]);
    expect(c).toMatchObject({ total: 65000, nombre: 2, especesAttendues: 45000, facturesAnnulees: ['REC-3'] });
    expect(ecartCaisse(c, 44000)).toBe(-1000);
  });

  it('the partial payment counts on the day it was received, not on the invoice’s date', () => {
    const c = calculerCloture(LENDEMAIN, FACTURES, PAIEMENTS);
    expect(c).toMatchObject({ total: 10000, especesAttendues: 10000, facturesAnnulees: [], nombre: 1 });
  });

  it('a day without payments closes at zero', () => {
    expect(calculerCloture('12/06/2026', FACTURES, PAIEMENTS)).toMatchObject({ total: 0, parMode: [] });
  });

  it('counts mobile-money payments missing their reference', () => {
    const sans = [{ ...PAIEMENTS[0]!, reference: ' ' }];
    expect(calculerCloture(J, FACTURES, sans).sansReference).toBe(1);
  });
});

describe('paiementsDeLaPeriode', () => {
  it.each([
    [J, LENDEMAIN, ['pai-f1', 'p1', 'p2'].sort()],
    [LENDEMAIN, LENDEMAIN, ['p2']],
    ['01/05/2026', '31/05/2026', []],
  ])('%s to %s', (debut, fin, ids) => {
    expect(
      paiementsDeLaPeriode(FACTURES, PAIEMENTS, debut, fin)
        .map((p) => p.id)
        .sort(),
    ).toEqual(ids);
  });

  it('an invoice with recorded payments is not counted a second time from its amount received', () => {
    expect(totalPaye('f2', PAIEMENTS)).toBe(30000);
    expect(paiementsDeLaPeriode(FACTURES, PAIEMENTS, J, LENDEMAIN).filter((p) => p.facture_id === 'f2')).toHaveLength(
      2,
    );
  });
});

describe('verifierPaiement', () => {
  it.each<[string, Fiche, string]>([
    ['cash without reference', { montant: 5000, mode: 'Espèces' }, 'ok'],
    ['MTN with its reference', { montant: 5000, mode: 'MTN Mobile Money', reference: 'X1' }, 'ok'],
    [
      'M-Pesa without reference',
      { montant: 5000, mode: 'M-Pesa' },
      'La référence de transaction M-Pesa est obligatoire.',
    ],
    [
      'Wave with blank reference',
      { montant: 5000, mode: 'Wave', reference: '  ' },
      'La référence de transaction Wave est obligatoire.',
    ],
    ['a zero amount', { montant: 0, mode: 'Espèces' }, 'Le montant reçu doit être supérieur à zéro.'],
  ])('%s', (_cas, paiement, attendu) => {
    const r = verifierPaiement(paiement, PAIEMENTS);
    expect(r.ok ? 'ok' : r.erreur).toBe(attendu);
  });

  it('flags a reference already used, in any case, but not the payment’s own', () => {
    const r = verifierPaiement({ id: 'n', montant: 1, mode: 'Wave', reference: 'mp240610.1' }, PAIEMENTS);
    expect(r).toMatchObject({ ok: true, avertissement: expect.stringContaining('déjà utilisée') });
    expect(verifierPaiement({ ...PAIEMENTS[0]! }, PAIEMENTS)).toEqual({ ok: true });
  });
});

it.each<[string, Fiche, number, string]>([
  ['paid in full', { montant_total: 30000 }, 30000, 'Payée'],
  ['partly paid', { montant_total: 30000 }, 20000, 'En attente'],
  ['cancelled stays cancelled', { montant_total: 30000, statut: 'Annulée' }, 30000, 'Annulée'],
])('statutApresPaiements: %s', (_cas, facture, paye, statut) => {
  expect(statutApresPaiements(facture, paye)).toBe(statut);
});
