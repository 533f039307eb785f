// Numeric input of whole numbers and amounts: raw while focused, grouped by thousands with a
// narrow no-break space otherwise; whatever is typed is reduced to a number or the empty value.
import { useState } from 'preact/hooks';
import { afficherNombreSaisie, lireNombreSaisi } from '../../model/nombres';

export interface ProprietesChampNombre {
  id: string;
  valeur: unknown;
  placeholder?: string;
  title?: string;
  invalide?: boolean;
  decritPar?: string;
  onChange(valeur: number | ''): void;
}

export function ChampNombre(p: ProprietesChampNombre) {
  const [focus, setFocus] = useState(false);
  return (
    <input
      id={p.id}
      type="text"
      inputMode="numeric"
      autoComplete="off"
      class="korval-nombre"
      placeholder={p.placeholder}
      title={p.title}
      value={afficherNombreSaisie(p.valeur, focus)}
      aria-invalid={p.invalide ? 'true' : undefined}
      aria-describedby={p.decritPar}
      onFocus={() => setFocus(true)}
      onBlur={() => setFocus(false)}
      onInput={(e) => {
        const input = e.target as HTMLInputElement;
        const n = lireNombreSaisi(input.value);
        input.value = n === '' ? '' : String(n);
        p.onChange(n);
      }}
    />
  );
}
