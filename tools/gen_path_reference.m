% Regenerates tests/fixtures/path: W(jw) of the path solver's reference contours from GNU Octave
% with the control package (run by hand: octave --no-gui tools/gen_path_reference.m; the tests only
% read the files). Each file holds one line per frequency: w, Re W(jw), Im W(jw).
%
% The blocks (the tests build the same ones):
%   G1 = 2/(s+1), G2 = (s+3)/(s^2+2s+5), G3 = (s^2+0.5)/(s^3+3s^2+4s+2), H = 1/(0.5s+1), K = 0.5
% Pure delays are multiplied in by hand as exp(-j*w*tau).
pkg load control

out = fullfile(fileparts(mfilename('fullpath')), '..', 'tests', 'fixtures', 'path');
if ~exist(out, 'dir')
  mkdir(out);
end
w = logspace(-2, 2, 20);

s = tf('s');
G1 = 2 / (s + 1);
G2 = (s + 3) / (s^2 + 2*s + 5);
G3 = (s^2 + 0.5) / (s^3 + 3*s^2 + 4*s + 2);
H = 1 / (0.5*s + 1);
K = 0.5;

function write_case(folder, name, sys, w, delay)
  r = squeeze(freqresp(sys, w));
  r = r(:) .* exp(-1j * w(:) * delay);
  f = fopen(fullfile(folder, [name '.txt']), 'w');
  for i = 1:numel(w)
    fprintf(f, '%.17g %.17g %.17g\n', w(i), real(r(i)), imag(r(i)));
  end
  fclose(f);
end

% a -> G1 -> G2 -> G3 -> b
write_case(out, 'chain', series(series(G1, G2), G3), w, 0);
% a feeds G1 and G2, a summing block adds them (weights 1 and -1 for the difference)
write_case(out, 'parallel', parallel(G1, G2), w, 0);
write_case(out, 'parallel_difference', parallel(G1, -G2), w, 0);
% a summing block with both inputs on one signal: the two contributions add
write_case(out, 'same_signal_twice', parallel(G1, G1), w, 0);
% subtractor (a with +1, loop with -1) -> G1 -> G2 -> b, unity feedback; either input order
write_case(out, 'unity_feedback', feedback(series(G1, G2), 1), w, 0);
% subtractor -> G2 -> b, H in the feedback path
write_case(out, 'feedback_through_h', feedback(G2, H), w, 0);
% positive feedback through H around G1
write_case(out, 'positive_feedback', feedback(G1, H, +1), w, 0);
% inner loop feedback(G1, H), then G2, closed by an outer unity loop, then G3
write_case(out, 'nested_loops', series(feedback(series(feedback(G1, H), G2), 1), G3), w, 0);
% G1, then a macro holding a macro around feedback(G2, H), then K
write_case(out, 'nested_macros', series(series(G1, feedback(G2, H)), K), w, 0);
% a -> G1 -> G2 with a delay of 0.3 s -> b
write_case(out, 'delay', series(G1, G2), w, 0.3);
