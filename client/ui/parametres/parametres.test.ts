import { describe, expect, it } from 'vitest';
import { estImageAcceptee } from './structure';

describe('images importées', () => {
  it.each([
    ['data:image/png;base64,iVBORw0KGgoAAAANSUhEUg==', true],
    ['data:image/jpeg;base64,/9j/4AAQSkZJRg==', true],
    ['data:image/webp;base64,UklGRiQAAABXRUJQVlA4', true],
    ['data:image/png;base64,/9j/4AAQSkZJRg==', false],
    ['data:image/png;base64,PHN2ZyBvbmxvYWQ9MT4=', false],
    ['data:image/webp;base64,UklGRg==', false],
    ['data:image/svg+xml;base64,PHN2Zz4=', false],
    ['data:text/html;base64,PGh0bWw+', false],
    ['data:application/octet-stream;base64,AAAA', false],
    ['data:image/png;base64,"onerror=', false],
    ['', false],
  ])('%s → %s', (url, accepte) => expect(estImageAcceptee(url)).toBe(accepte));
});
