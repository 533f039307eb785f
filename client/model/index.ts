export * from './types';
export * from './catalogue';
export * from './dates';
export * from './nombres';
export * from './pays';
export * from './colonnes';
export * from './valeurs';
