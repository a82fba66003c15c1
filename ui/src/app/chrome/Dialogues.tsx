// Dialogue de protection des modifications non enregistrées, et bannière du mode formation.
export function DialogueProtection({ continuer, quitter }: { continuer: () => void; quitter: () => void }) {
  return (
    <div className="voile-dialogue">
      <div className="dialogue" role="dialog" aria-modal="true" aria-label="Quitter le formulaire en cours" data-testid="modal-protection-nav">
        <h2>Modifications non enregistrées</h2>
        <p>
          Un formulaire en cours comporte des modifications non enregistrées. Voulez-vous rester sur ce formulaire ou quitter
          sans enregistrer ?
        </p>
        <div className="dialogue__actions">
          <button type="button" className="bouton bouton--primaire" onClick={continuer} autoFocus>
            Continuer la saisie
          </button>
          <button type="button" className="bouton bouton--danger" onClick={quitter}>
            Quitter sans enregistrer
          </button>
        </div>
      </div>
    </div>
  );
}

export function BanniereFormation({ quitter }: { quitter: () => void }) {
  return (
    <div className="banniere banniere--formation" data-testid="banniere-formation">
      <span>Mode formation — Données fictives isolées</span>
      <button type="button" className="bouton bouton--petit" onClick={quitter}>
        Revenir au mode opérationnel
      </button>
    </div>
  );
}
