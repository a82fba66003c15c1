// Description de l'appareil envoyée au poste (`device_label`), tirée du texte user-agent :
// la première règle qui convient.
export function descriptionAppareil(userAgent: string): string {
  if (/android/i.test(userAgent)) return 'Téléphone / Tablette Android';
  if (/iPhone|iPad|iOS/.test(userAgent)) return 'iPhone / iPad';
  if (userAgent.includes('Windows')) return 'Ordinateur Windows';
  if (userAgent.includes('Mac')) return 'Ordinateur Mac';
  return 'Navigateur collaborateur';
}
