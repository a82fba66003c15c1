// Confirmation de « Effacer les exemples » : dit combien de fiches d'exemple partent, rappelle
// que les fiches réelles restent ; rien n'est effacé sans ce second mot.
import { useEffect, useRef } from 'react';

export interface ProprietesDialogueEffacerExemples {
  nombre: number;
  surAnnuler(): void;
  surConfirmer(): void;
}

export function libelleFichesExemple(n: number): string {
  return n === 1 ? '1 fiche d\u2019exemple' : `${n} fiches d\u2019exemple`;
}

export function DialogueEffacerExemples({ nombre, surAnnuler, surConfirmer }: ProprietesDialogueEffacerExemples) {
  const annuler = useRef<HTMLButtonElement>(null);
  useEffect(() => annuler.current?.focus(), []);
  return (
    <div className="voile-dialogue">
      <div
        className="dialogue"
        role="alertdialog"
        aria-modal="true"
        aria-labelledby="titre-effacer-exemples"
        aria-describedby="texte-effacer-exemples"
        data-testid="modal-effacer-exemples"
        onKeyDown={(e) => {
          if (e.key === 'Escape') surAnnuler();
        }}
      >
        <h2 id="titre-effacer-exemples">Effacer les exemples ?</h2>
        <p id="texte-effacer-exemples">
          {libelleFichesExemple(nombre)} {nombre === 1 ? 'sera supprimée' : 'seront supprimées'} des cinq modules. Vos fiches réelles sont
          préservées.
        </p>
        <div className="dialogue__actions">
          <button ref={annuler} type="button" className="bouton bouton--secondaire" onClick={surAnnuler}>
            Annuler
          </button>
          <button type="button" className="bouton bouton--danger" data-testid="confirmer-effacer-exemples" onClick={surConfirmer}>
            Effacer {libelleFichesExemple(nombre)}
          </button>
        </div>
      </div>
    </div>
  );
}
