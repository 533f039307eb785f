import { render } from 'preact';

render(<p>KORVAL Santelia Pro</p>, document.getElementById('app')!);
