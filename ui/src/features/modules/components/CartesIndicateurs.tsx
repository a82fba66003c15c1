// Cartes d'indicateurs au-dessus de la liste, dans l'ordre de définition.
import type { CarteIndicateur } from '@/features/modules/domain/indicateurs-liste';

export function CartesIndicateurs({ cartes }: { cartes: readonly CarteIndicateur[] }) {
  if (cartes.length === 0) return null;
  return (
    <ul className="cartes-indicateurs" aria-label="Indicateurs">
      {cartes.map((c) => (
        <li key={c.libelle} className="carte-indicateur">
          <span className="carte-indicateur__libelle">{c.libelle}</span>
          <strong className="carte-indicateur__valeur">{c.texte}</strong>
        </li>
      ))}
    </ul>
  );
}
