export const a = '\u00e9';
