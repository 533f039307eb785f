// Payment modes of an invoice and of each payment. Mobile money always has a transaction
// reference (the operator's SMS gives it), which is what ties a payment to the operator's
// statement; M-Pesa serves the DR Congo.
export const MODES_MOBILE_MONEY = ['MTN Mobile Money', 'Airtel Money', 'Orange Money', 'Wave', 'M-Pesa'] as const;

export const MODE_ESPECES = 'Espèces';

export const MODES_REGLEMENT: readonly string[] = [
  MODE_ESPECES,
  'MTN Mobile Money',
  'Airtel Money',
  'Orange Money',
  'Wave',
  'Prise en charge / Assurance',
  'M-Pesa',
];

export function estMobileMoney(mode: unknown): boolean {
  return (MODES_MOBILE_MONEY as readonly string[]).includes(String(mode ?? ''));
}
