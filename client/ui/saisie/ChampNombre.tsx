// Numeric input of whole numbers and amounts: raw while focused, grouped by thousands with a
// narrow no-break space otherwise; whatever is typed is reduced to a number or the empty value.
// While focused the input shows what was kept of the typing (digits and minus signs), not the
// number read from it: a minus typed first stays visible, so "-3" is refused by the form's
// check instead of silently becoming 3.
import { useState } from 'preact/hooks';
import { afficherNombreSaisie, lireNombreSaisi, texteSaisieNombre } from '../../model/nombres';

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
  // What is shown while focused, once something was typed; null shows the stored value.
  const [saisie, setSaisie] = useState<string | null>(null);
  return (
    <input
      id={p.id}
      type="text"
      inputMode="numeric"
      autoComplete="off"
      class="korval-nombre"
      placeholder={p.placeholder}
      title={p.title}
      value={focus && saisie !== null ? saisie : afficherNombreSaisie(p.valeur, focus)}
      aria-invalid={p.invalide ? 'true' : undefined}
      aria-describedby={p.decritPar}
      onFocus={() => setFocus(true)}
      onBlur={() => {
        setFocus(false);
        setSaisie(null);
      }}
      onInput={(e) => {
        const input = e.target as HTMLInputElement;
        const texte = texteSaisieNombre(input.value);
        if (input.value !== texte) input.value = texte;
        setSaisie(texte);
        p.onChange(lireNombreSaisi(texte));
      }}
    />
  );
}
