// Vérification d'un code à la main : chiffres seuls, six au plus ; le cœur applique les règles.
import { useState, type FormEvent } from 'react';

export function VerificationCode({ occupe, valider }: { occupe: boolean; valider(code: string): Promise<boolean> }) {
  const [code, setCode] = useState('');
  async function soumettre(e: FormEvent) {
    e.preventDefault();
    if (await valider(code)) setCode('');
  }
  return (
    <form className="section-equipe" aria-labelledby="titre-verif-code" onSubmit={soumettre} noValidate>
      <h2 id="titre-verif-code">Vérifier un code d'invitation (15 minutes)</h2>
      <div className="ligne-verification">
        <div className="champ ligne-verification__champ">
          <input
            data-testid="input-rejoindre-code"
            aria-labelledby="titre-verif-code"
            inputMode="numeric"
            maxLength={6}
            placeholder="Code à 6 chiffres"
            value={code}
            onChange={(e) => setCode(e.target.value.replace(/\D/g, '').slice(0, 6))}
            autoComplete="off"
          />
        </div>
        <button type="submit" className="bouton bouton--primaire" data-testid="btn-valider-code" disabled={occupe}>
          Valider l'invitation
        </button>
      </div>
    </form>
  );
}
