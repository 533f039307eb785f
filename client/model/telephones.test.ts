import { describe, expect, it } from 'vitest';
import { PAYS } from './pays';
import { MSG_SANS_NUMERO, numeroInternational, PAYS_AVEC_PLAN } from './telephones';

describe('numeroInternational', () => {
  it('knows the plan of every country of the list', () => {
    expect(PAYS_AVEC_PLAN).toEqual(PAYS.map((p) => p.code));
  });

  it.each([
    ['CM', '6 77 12 34 56', '237677123456'],
    ['CF', '75 12 34 56', '23675123456'],
    ['CG', '06 612 34 56', '242066123456'],
    ['CG', '06 100 00 01', '242061000001'],
    ['GA', '077 28 01 50', '24177280150'],
    ['GA', '77 28 01 50', '24177280150'],
    ['TD', '66 12 34 56', '23566123456'],
    ['BJ', '01 97 12 34 56', '2290197123456'],
    ['BF', '70 12 34 56', '22670123456'],
    ['CI', '07 07 12 34 56', '2250707123456'],
    ['ML', '76 12 34 56', '22376123456'],
    ['NE', '96 12 34 56', '22796123456'],
    ['SN', '77 123 45 67', '221771234567'],
    ['TG', '90 12 34 56', '22890123456'],
    ['CD', '081 234 5678', '243812345678'],
    ['CD', '81-234-5678', '243812345678'],
    // Already international: kept as typed, whatever the structure's country.
    ['CG', '+242 06 100 00 01', '242061000001'],
    ['CM', '+243 81 234 5678', '243812345678'],
    ['SN', '00225 07 07 12 34 56', '2250707123456'],
    // The calling code typed without "+".
    ['CG', '242 06 100 00 01', '242061000001'],
  ])('%s « %s » → %s', (pays, saisi, attendu) => {
    expect(numeroInternational(saisi, pays)).toEqual({ ok: true, numero: attendu });
  });

  it.each([
    ['CM', '06 77 12 34 56', '9 chiffres attendus après +237, 10 saisis'],
    ['CG', '6 100 00 01', '9 chiffres attendus après +242, 8 saisis'],
    ['BJ', '97 12 34 56', '10 chiffres attendus après +229, 8 saisis'],
    ['CD', '+243 081 234 5678', '9 chiffres attendus après +243, 10 saisis'],
    ['CG', '+242 06 100 00', '9 chiffres attendus après +242, 7 saisis'],
    ['SN', '12', '9 chiffres attendus après +221, 2 saisis'],
  ])('%s « %s » gives no link: %s', (pays, saisi, raison) => {
    const r = numeroInternational(saisi, pays);
    expect(r.ok).toBe(false);
    if (!r.ok) expect(r.raison).toContain(raison);
  });

  it.each([[''], ['   '], [undefined], ['pas de numéro']])('no digit (%s) says there is no number', (saisi) => {
    expect(numeroInternational(saisi, 'CG')).toEqual({ ok: false, raison: MSG_SANS_NUMERO });
  });

  it('an unknown country code reads as the Republic of the Congo', () => {
    expect(numeroInternational('06 100 00 01', 'XX')).toEqual({ ok: true, numero: '242061000001' });
  });
});
