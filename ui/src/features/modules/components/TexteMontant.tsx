// Montant au format monétaire (« 240 000 FCFA ») dont le nombre ne se coupe jamais : si la
// place manque, seule la devise passe à la ligne.
export function TexteMontant({ texte }: { texte: string }) {
  const i = texte.lastIndexOf(' ');
  if (i <= 0) return <span className="montant">{texte}</span>;
  return (
    <span className="montant">
      <span className="montant__nombre">{texte.slice(0, i)}</span>
      {texte.slice(i)}
    </span>
  );
}
