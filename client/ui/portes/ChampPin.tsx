// Six-digit PIN input: password field with a numeric keyboard; every non-digit is dropped.
import { filtrerPin, LONGUEUR_PIN } from '../session/statutPin';

interface Proprietes {
  id: string;
  valeur: string;
  onValeur: (pin: string) => void;
  autoComplete: string;
  placeholder?: string;
  autoFocus?: boolean;
  decritPar?: string;
  disabled?: boolean;
}

export function ChampPin({
  id,
  valeur,
  onValeur,
  autoComplete,
  placeholder,
  autoFocus,
  decritPar,
  disabled,
}: Proprietes) {
  return (
    <input
      id={id}
      type="password"
      inputMode="numeric"
      pattern="[0-9]*"
      maxLength={LONGUEUR_PIN}
      autoComplete={autoComplete}
      placeholder={placeholder}
      autoFocus={autoFocus}
      aria-describedby={decritPar}
      disabled={disabled}
      value={valeur}
      onInput={(e) => {
        const champ = e.currentTarget;
        const propre = filtrerPin(champ.value);
        if (champ.value !== propre) champ.value = propre;
        onValeur(propre);
      }}
    />
  );
}
