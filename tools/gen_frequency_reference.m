% Reference data of the frequency analyses and syntheses from GNU Octave with the control package:
% zero-pole-gain forms of the hodograph systems, stability margins, Bode values, the zeros, poles and
% DC gains of the W(s) texts, seeded random systems for the structure synthesis with their frequency
% responses, the controllers from minreal and the DC gain of the steady-value loop.
%
% Run: octave-cli -q tools/gen_frequency_reference.m [output folder]
% (default tests/fixtures/frequency; tools/gen_frequency_reference.py --check reruns it into a
% scratch folder and compares). Octave's control package has no time delays: responses of delayed
% systems are multiplied by exp(-j w tau) by hand. Lines are "name v1 v2 ...".
pkg load control

args = argv();
if numel(args) >= 1
  out = args{1};
else
  out = fullfile(fileparts(mfilename('fullpath')), '..', 'tests', 'fixtures', 'frequency');
end
if ~exist(out, 'dir')
  mkdir(out);
end
f = fopen(fullfile(out, 'octave.txt'), 'w');
fprintf(f, '# Octave %s, control %s: tools/gen_frequency_reference.m\n', OCTAVE_VERSION, pkg('describe', 'control'){1}.version);

function put(f, name, values)
  fprintf(f, '%s', name);
  fprintf(f, ' %.17g', values);
  fprintf(f, '\n');
end

function put_complex(f, name, values)
  v = values(:);
  % Sorted by real part, then imaginary part, so that the order does not depend on the solver.
  [~, order] = sortrows([real(v) imag(v)]);
  v = v(order);
  put(f, name, reshape([real(v) imag(v)].', 1, []));
end

% Hodograph systems: zero-pole-gain form.
hodo = {'gain', tf(3, 1); 'lag', tf(1, [1 1]); 'osc', tf(1, [1 1 4.25]); ...
        'mixed', tf([1 2], conv([1 0], conv([1 1], [1 5]))); 'lead', tf([2 1 3], [1 3 3 1])};
for i = 1:rows(hodo)
  [z, p, k] = zpkdata(hodo{i, 2}, 'v');
  put_complex(f, ['hodo.' hodo{i, 1} '.zeros'], z);
  put_complex(f, ['hodo.' hodo{i, 1} '.poles'], p);
  put(f, ['hodo.' hodo{i, 1} '.gain'], k);
end

% Margins: the relay loop and the Popov example.
[gm, pm, wcg, wcp] = margin(tf(1, [1 3 2 0]));
put(f, 'margin.relay', [gm wcg]);
[gm, pm, wcg, wcp] = margin(tf(1, [1 3 3 1]));
put(f, 'margin.popov', [gm wcg]);

% Bode values: a lag at w = 1 and a negative gain over a grid.
[mag, phase] = bode(tf(1, [1 1]), 1);
put(f, 'bode.lag.1', [20 * log10(mag) phase]);
w = logspace(-2, 3, 12);
[mag, phase] = bode(tf(-2, [1 1]), w);
put(f, 'bode.neg.w', w);
put(f, 'bode.neg.db', 20 * log10(squeeze(mag)));
put(f, 'bode.neg.deg', squeeze(phase));

% W(s) texts: zeros, poles, gain and DC gain.
wtext = {'fb', feedback(tf(2, [1 1 0]), 1); 'lead', tf([2 1], [1 3 2]); 'double', tf([1 3 2], [1 0 4])};
for i = 1:rows(wtext)
  [num, den] = tfdata(wtext{i, 2}, 'v');
  [z, p, k] = zpkdata(wtext{i, 2}, 'v');
  put(f, ['wtext.' wtext{i, 1} '.num'], fliplr(num));
  put(f, ['wtext.' wtext{i, 1} '.den'], fliplr(den));
  put_complex(f, ['wtext.' wtext{i, 1} '.zeros'], z);
  put_complex(f, ['wtext.' wtext{i, 1} '.poles'], p);
  put(f, ['wtext.' wtext{i, 1} '.gain'], k);
  put(f, ['wtext.' wtext{i, 1} '.dc'], dcgain(wtext{i, 2}));
end

% Seeded stable systems of degree <= 4 with real or paired roots, some delayed; coefficients from
% s^0 up, and W(jw) at 20 frequencies.
rand('seed', 24);
w = logspace(-2, 2, 20);
for i = 1:8
  n = 1 + mod(i - 1, 4);
  poles = [];
  while numel(poles) < n
    if n - numel(poles) >= 2 && rand() < 0.4
      re = -(0.2 + 3 * rand()); im = 0.3 + 3 * rand();
      poles = [poles; re + 1j * im; re - 1j * im];
    else
      poles = [poles; -(0.2 + 5 * rand())];
    end
  end
  m = floor(rand() * n);
  zeros_ = -(0.1 + 4 * rand(m, 1));
  k = (0.5 + 4 * rand()) * (2 * (rand() < 0.8) - 1);
  tau = (rand() < 0.3) * round(100 * rand()) / 100;
  num = k * real(poly(zeros_));
  den = real(poly(poles));
  sys = tf(num, den);
  r = squeeze(freqresp(sys, w));
  r = r(:) .* exp(-1j * w(:) * tau);
  name = sprintf('syn.%d', i);
  put(f, [name '.num'], fliplr(num));
  put(f, [name '.den'], fliplr(den));
  put(f, [name '.delay'], tau);
  put(f, [name '.w'], w);
  put(f, [name '.re'], real(r));
  put(f, [name '.im'], imag(r));
end

% Controllers C = 1/(T s W_o) for W_o = 1/(s(2s+1)), T = 0.5 and W_o = 3/(2s+1), T = 1.
c = minreal(1 / (tf([0.5 0], 1) * tf(1, [2 1 0])));
[num, den] = tfdata(c, 'v');
put(f, 'ctl.pd.num', fliplr(num));
put(f, 'ctl.pd.den', fliplr(den));
c = minreal(1 / (tf([1 0], 1) * tf(3, [2 1])));
[num, den] = tfdata(c, 'v');
put(f, 'ctl.pi.num', fliplr(num));
put(f, 'ctl.pi.den', fliplr(den));
put(f, 'ctl.pi.closed_dc', dcgain(feedback(tf(3, [2 1]) * c, 1)));

% The steady error of a unit step through the loop 2/(0.5s+1) with unity feedback.
put(f, 'auto.dc', dcgain(feedback(1, tf(2, [0.5 1]))));
fclose(f);
