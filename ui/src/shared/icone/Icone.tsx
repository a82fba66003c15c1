// Icône d'interface par son nom (fichiers « icones/<nom>.svg » embarqués) ; dessinée par un
// masque pour prendre la couleur du texte, dans les deux thèmes.
import type { CSSProperties } from 'react';

export function Icone({ nom, taille = 20, className }: { nom: string; taille?: number; className?: string }) {
  const url = `url("./icones/${nom}.svg")`;
  const style: CSSProperties = { width: taille, height: taille, maskImage: url, WebkitMaskImage: url };
  return <span className={className ? `icone ${className}` : 'icone'} aria-hidden="true" data-icone={nom} style={style} />;
}
