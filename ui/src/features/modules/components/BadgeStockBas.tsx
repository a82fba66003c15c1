// Marque d'une ligne de stock au plus à son seuil d'alerte, à côté du statut choisi.
export function BadgeStockBas() {
  return (
    <span className="badge-stock-bas" data-testid="badge-stock-bas" title="Quantité au plus au seuil d'alerte">
      Stock bas
    </span>
  );
}
