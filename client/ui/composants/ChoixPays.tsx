// The country list of the set-up screen and of the settings: one list, one label per country
// (its currency beside it), the stored code shown as a known country even when it is not one.
import { libellePays, PAYS, paysParCode } from '../../model/pays';

export function ChoixPays({ id, code, onChange }: { id: string; code: string; onChange: (code: string) => void }) {
  return (
    <select id={id} value={paysParCode(code).code} onChange={(e) => onChange(e.currentTarget.value)}>
      {PAYS.map((p) => (
        <option key={p.code} value={p.code}>
          {libellePays(p)}
        </option>
      ))}
    </select>
  );
}
