// The footstep and the background music, synthesised sample by sample.
#include "assets.h"
#include "detmath.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace mk {
namespace {

// Times in seconds become sample counts through this rate, and the voices, the beat grid and the
// reverb's halved delays are all built around it. Waves are computed in double precision, levelled
// against their measured peak and only then turned into 16-bit samples.
constexpr int Rate = 22050;

// The low byte goes first whatever the host's byte order, as WAV requires: 22050 is 0x5622 and is
// stored as 22 56.
void put16(std::vector<uint8_t> &B, uint32_t V) {
  B.push_back(uint8_t(V));
  B.push_back(uint8_t(V >> 8));
}
void put32(std::vector<uint8_t> &B, uint32_t V) {
  put16(B, V & 0xFFFF);
  put16(B, V >> 16);
}
// Copies exactly four characters and no terminator, so a tag must have at least four; the space in
// "fmt " counts.
void putTag(std::vector<uint8_t> &B, const char *T) { B.insert(B.end(), T, T + 4); }

// Clamping comes first because converting an out-of-range double to an integer is undefined. Full
// scale is symmetric: -1 gives -32767, not -32768.
int16_t toSample(double V) {
  const double S = dm::roundNearest(dm::clamp(V, -1.0, 1.0) * 32767.0);
  return int16_t(S);
}

// A sine table with linear interpolation: fast, and the same numbers everywhere.
class SineTable {
public:
  SineTable() {
    // The table holds N + 1 entries so that interpolation from the last interval can read its
    // right-hand neighbour without wrapping.
    for (int I = 0; I <= N; ++I)
      T[I] = dm::sin(dm::TwoPi * I / N);
  }
  // Phase in cycles.
  double operator()(double Phase) const {
    // Only the fraction of a cycle matters: phase 3.25 gives P = 2048, a quarter of the table,
    // where the sine is 1.
    const double P = (Phase - std::floor(Phase)) * N;
    const int I = int(P);
    const double F = P - I;
    return T[I] + (T[I + 1] - T[I]) * F;
  }

private:
  static constexpr int N = 8192;
  std::array<double, N + 1> T;
};

// The table is built on the first call and shared by all voices afterwards.
const SineTable &sine() {
  static const SineTable S;
  return S;
}

// Note 69 is 440 Hz and twelve steps double the pitch, so 57 gives 220 Hz and 45 gives 110 Hz.
double midiFreq(double Note) { return 440.0 * dm::exp2((Note - 69.0) / 12.0); }

} // namespace

std::vector<uint8_t> encodeWav(const std::vector<int16_t> &Samples, int Channels, int SampleRate) {
  const uint32_t DataBytes = uint32_t(Samples.size() * 2);
  std::vector<uint8_t> B;
  putTag(B, "RIFF");
  // The RIFF size leaves out the 8 bytes up to and including itself: 4 for WAVE, 24 for the format
  // chunk and 8 for the data chunk's header make 36.
  put32(B, 36 + DataBytes);
  putTag(B, "WAVE");
  putTag(B, "fmt ");
  put32(B, 16);
  put16(B, 1); // PCM
  put16(B, uint32_t(Channels));
  put32(B, uint32_t(SampleRate));
  // Bytes per second, then bytes per frame: 22050 Hz stereo gives 88200 and 4.
  put32(B, uint32_t(SampleRate * Channels * 2));
  put16(B, uint32_t(Channels * 2));
  put16(B, 16);
  putTag(B, "data");
  put32(B, DataBytes);
  for (int16_t S : Samples)
    put16(B, uint16_t(S));
  return B;
}

// One bare footstep on earth: a soft low thump with a gritty crunch on top,
// heel then toe; 170 ms.
std::vector<int16_t> makeFootstep() {
  // Multiplying before dividing keeps the precision of the integer arithmetic; the result is 3748
  // samples.
  const int N = Rate * 170 / 1000;
  std::vector<double> Out(N, 0.0);
  // A fixed seed gives the same noise, and so the same file, on each run.
  dm::Rng R(77);
  double Phase = 0, Low1 = 0, Low2 = 0, Low3 = 0;
  for (int I = 0; I < N; ++I) {
    const double T = double(I) / Rate;
    // Thump: a sine sliding down from 150 to 55 Hz.
    const double F = 55.0 + 95.0 * dm::exp(-T / 0.018);
    // The pitch slides, so the phase is summed step by step; multiplying the current frequency by
    // the time would bend the pitch wrongly.
    Phase += F / Rate;
    const double ThumpEnv = (1.0 - dm::exp(-T / 0.0015)) * dm::exp(-T / 0.040);
    const double Thump = 0.85 * ThumpEnv * sine()(Phase);
    // Crunch: band-limited noise (difference of two low-passes).
    const double Noise = R.uniform() * 2.0 - 1.0;
    // The second filter is fed by the first. Subtracting it removes the low rumble, while the
    // first has already dulled the highest noise.
    Low1 += 0.45 * (Noise - Low1);
    Low2 += 0.06 * (Low1 - Low2);
    const double Band = Low1 - Low2;
    double CrunchEnv = (1.0 - dm::exp(-T / 0.001)) * dm::exp(-T / 0.028);
    // The toe lands 45 ms after the heel, a little softer. Its envelope starts from zero, so
    // adding it makes no jump.
    if (T > 0.045)
      CrunchEnv += 0.55 * (1.0 - dm::exp(-(T - 0.045) / 0.001)) * dm::exp(-(T - 0.045) / 0.022);
    Low3 += 0.5 * (Band * CrunchEnv - Low3);
    Out[I] = Thump + 1.6 * Low3;
  }
  double Peak = 0;
  for (double V : Out)
    Peak = std::max(Peak, std::abs(V));
  std::vector<int16_t> S(N);
  for (int I = 0; I < N; ++I) {
    // The fade covers about the last 265 samples and reaches exactly 0 on the final one.
    const double Tail = dm::clamp(double(N - 1 - I) / (Rate * 0.012), 0.0, 1.0); // fade to 0 at the end
    S[I] = toSample(Out[I] / Peak * 0.95 * Tail);
  }
  return S;
}

namespace {

struct Note {
  double Bar, Beat, Len; // start bar (0-based), beat in the bar, length in beats
  int Midi;
};

struct Mixer {
  std::vector<double> L, R;
  explicit Mixer(size_t N) : L(N, 0.0), R(N, 0.0) {}
  void add(size_t I, double V, double Pan) { // Pan -1 left, +1 right
    // Notes may ring past the end of the piece; those samples are dropped here, so the voices need
    // not trim their tails.
    if (I >= L.size())
      return;
    // A centred note reaches both sides at 0.7; hard left gives 1.0 on the left and 0.4 on the
    // right, so neither side falls silent.
    L[I] += V * (1.0 - 0.5 * (Pan + 1.0) * 0.6);
    R[I] += V * (1.0 - 0.5 * (1.0 - Pan) * 0.6);
  }
};

constexpr double BeatSeconds = 60.0 / 84.0; // 84 beats a minute: 15750 samples
constexpr int Bars = 16;

// Rounds the absolute position rather than adding up rounded lengths, so timing errors cannot
// accumulate. Bar 1, beat 0 is sample 63000; beat 4 of a bar equals beat 0 of the next.
size_t at(double Bar, double Beat) { return size_t(dm::roundNearest((Bar * 4 + Beat) * BeatSeconds * Rate)); }

// A soft pad voice: sine with a little octave, two slightly detuned copies.
void padNote(Mixer &M, size_t Start, size_t Len, double Freq, double Gain, double Pan) {
  const double Attack = 0.9 * Rate, Release = 1.3 * Rate;
  const size_t Total = Len + size_t(Release);
  for (size_t I = 0; I < Total; ++I) {
    const double T = double(I) / Rate;
    double Env = std::min(1.0, I / Attack);
    // After Len the level falls by e^-4, to about 0.018, over the release; the smoothing curve
    // below takes that to about 0.001, so the cut-off is inaudible.
    if (I > Len)
      Env *= dm::exp(-double(I - Len) / (Release / 4.0));
    Env = Env * Env * (3 - 2 * Env);
    // The copies lie 0.3 % above and below the pitch and drift in and out of step with it, which
    // gives a slow shimmer.
    const double V = sine()(Freq * T) + 0.5 * sine()(Freq * 1.003 * T) + 0.5 * sine()(Freq * 0.997 * T) +
                     0.18 * sine()(2 * Freq * T);
    M.add(Start + I, V * Env * Gain, Pan);
  }
}

// A plucked, kalimba-like voice.
void pluckNote(Mixer &M, size_t Start, double Freq, double Gain, double Pan, double Decay) {
  // Five decay times leave under 1 % of the level when the note is cut.
  const size_t Total = size_t(Decay * 5 * Rate);
  for (size_t I = 0; I < Total; ++I) {
    const double T = double(I) / Rate;
    const double Env = (1.0 - dm::exp(-T / 0.002)) * dm::exp(-T / Decay);
    // The upper partials die away sooner than the fundamental, so the note starts bright and ends
    // almost as a pure sine.
    const double V = sine()(Freq * T) + 0.35 * dm::exp(-T / 0.06) * sine()(3.01 * Freq * T) +
                     0.2 * dm::exp(-T / 0.15) * sine()(2 * Freq * T);
    M.add(Start + I, V * Env * Gain, Pan);
  }
}

// A breathy flute-like lead with a gentle vibrato.
void leadNote(Mixer &M, size_t Start, size_t Len, double Freq, double Gain) {
  const double Attack = 0.05 * Rate, Release = 0.35 * Rate;
  const size_t Total = Len + size_t(Release * 4);
  double Phase = 0;
  for (size_t I = 0; I < Total; ++I) {
    const double T = double(I) / Rate;
    // The vibrato runs at 5 Hz and grows to 0.4 % over the first 0.4 s. As the frequency varies,
    // the phase is accumulated, and the harmonics below follow it by using multiples of that
    // phase.
    const double Vib = 1.0 + 0.004 * std::min(1.0, T / 0.4) * sine()(5.0 * T);
    Phase += Freq * Vib / Rate;
    double Env = std::min(1.0, I / Attack) * (0.75 + 0.25 * dm::exp(-T / 0.3));
    if (I > Len)
      Env *= dm::exp(-double(I - Len) / Release);
    const double V = sine()(Phase) + 0.22 * sine()(2 * Phase) + 0.08 * sine()(3 * Phase);
    M.add(Start + I, V * Env * Gain, 0.1);
  }
}

void bassNote(Mixer &M, size_t Start, size_t Len, double Freq, double Gain) {
  const size_t Total = Len + size_t(0.3 * Rate);
  for (size_t I = 0; I < Total; ++I) {
    const double T = double(I) / Rate;
    double Env = (1.0 - dm::exp(-T / 0.01)) * dm::exp(-T / 1.2);
    if (I > Len)
      Env *= dm::exp(-double(I - Len) / (0.06 * Rate));
    const double V = sine()(Freq * T) + 0.25 * sine()(2 * Freq * T);
    M.add(Start + I, V * Env * Gain, 0.0);
  }
}

// A small Schroeder reverb, one per channel.
class Reverb {
public:
  // Spread lengthens each delay so the two channels echo differently: the first comb is 558
  // samples long for 0 and 581 for 46.
  explicit Reverb(int Spread) {
    static const int Combs[4] = {1116, 1188, 1277, 1356};
    static const int Alls[2] = {556, 441};
    for (int I = 0; I < 4; ++I)
      C[I].assign(size_t((Combs[I] + Spread) / 2), 0.0); // delays scaled for 22050 Hz
    for (int I = 0; I < 2; ++I)
      A[I].assign(size_t((Alls[I] + Spread) / 2), 0.0);
  }
  // Call once per sample, in order, with one object per channel, since the delay lines carry over
  // between calls.
  double operator()(double In) {
    double Out = 0;
    for (int I = 0; I < 4; ++I) {
      // Slot refers to the oldest value in the ring, which must be read before it is overwritten.
      // The damping filter has unit gain, so the 0.80 feedback makes the echoes die out.
      double &Slot = C[I][CP[I]];
      const double Y = Slot;
      Damp[I] = Y * 0.7 + Damp[I] * 0.3;
      Slot = In + Damp[I] * 0.80;
      CP[I] = (CP[I] + 1) % C[I].size();
      Out += Y;
    }
    Out *= 0.25;
    for (int I = 0; I < 2; ++I) {
      double &Slot = A[I][AP[I]];
      const double B = Slot;
      Slot = Out + B * 0.5;
      Out = B - Out * 0.5;
      AP[I] = (AP[I] + 1) % A[I].size();
    }
    return Out;
  }

private:
  std::vector<double> C[4], A[2];
  size_t CP[4] = {0, 0, 0, 0}, AP[2] = {0, 0};
  double Damp[4] = {0, 0, 0, 0};
};

} // namespace

// "Prologue": sixteen bars in A minor at 84 beats a minute, about 46 s.
// Pad chords, a plucked arpeggio, a flute-like tune and a soft bass, in a
// little reverb. It starts from silence and fades to silence at the end, so
// it loops without a click.
std::vector<int16_t> makeMusic() {
  const size_t N = at(Bars, 0);
  Mixer M(N);
  // Chords, one a bar: pad voicing and bass root.
  struct Chord {
    int Tones[3];
    int Bass;
  };
  static const Chord Chords[Bars] = {
      {{57, 60, 64}, 45}, {{57, 60, 65}, 41}, {{55, 60, 64}, 48}, {{55, 59, 62}, 43},
      {{57, 60, 64}, 45}, {{57, 60, 65}, 41}, {{57, 62, 65}, 38}, {{56, 59, 64}, 40},
      {{57, 60, 65}, 41}, {{55, 59, 62}, 43}, {{55, 59, 64}, 40}, {{57, 60, 64}, 45},
      {{57, 62, 65}, 38}, {{55, 59, 62}, 43}, {{55, 60, 64}, 48}, {{57, 60, 64}, 45}};
  for (int B = 0; B < Bars; ++B) {
    const Chord &C = Chords[B];
    const bool Last = B == Bars - 1;
    // The last chord is held for only two beats, leaving the rest of the bar to its release and
    // the final fade.
    const size_t Len = at(B + (Last ? 0.5 : 1.0), 0) - at(B, 0);
    for (int K = 0; K < 3; ++K)
      padNote(M, at(B, 0), Len, midiFreq(C.Tones[K]), 0.05, -0.4 + 0.4 * K);
    bassNote(M, at(B, 0), at(B, 2) - at(B, 0), midiFreq(C.Bass), 0.20);
    if (!Last)
      bassNote(M, at(B, 2), at(B, 4) - at(B, 2), midiFreq(C.Bass), 0.15);
    // Arpeggio in eighths, an octave up.
    static const int Pattern[8] = {0, 1, 2, 3, 2, 1, 2, 1};
    const int Eighths = Last ? 4 : 8;
    for (int E = 0; E < Eighths; ++E) {
      const int P = Pattern[E];
      // Pattern value 3 stands for the lowest tone two octaves up: tones 57, 60, 64 play as 69,
      // 72, 76, 81, 76, 72, 76, 72.
      const int Midi = P == 3 ? C.Tones[0] + 24 : C.Tones[P] + 12;
      const double Gain = (E % 2 == 0 ? 0.085 : 0.06) * (B == 0 && E < 2 ? 0.6 : 1.0);
      pluckNote(M, at(B, E * 0.5), midiFreq(Midi), Gain, E % 2 ? 0.45 : -0.45, 0.32);
    }
  }
  // The tune.
  static const Note Tune[] = {
      {0, 0, 1.5, 76},  {0, 1.5, 0.5, 74}, {0, 2, 1, 72},    {0, 3, 1, 69},   {1, 0, 2, 72},    {1, 2, 1, 74},
      {1, 3, 1, 72},    {2, 0, 3, 76},     {2, 3, 1, 79},    {3, 0, 2, 74},   {3, 2, 1, 71},    {3, 3, 1, 67},
      {4, 0, 1, 69},    {4, 1, 1, 72},     {4, 2, 1.5, 76},  {4, 3.5, 0.5, 74}, {5, 0, 1.5, 72}, {5, 1.5, 0.5, 69},
      {5, 2, 2, 72},    {6, 0, 1, 74},     {6, 1, 1, 77},    {6, 2, 1, 76},   {6, 3, 1, 74},    {7, 0, 3, 71},
      {8, 0, 2, 81},    {8, 2, 1, 79},     {8, 3, 1, 77},    {9, 0, 2, 79},   {9, 2, 2, 74},    {10, 0, 1.5, 76},
      {10, 1.5, 0.5, 79}, {10, 2, 2, 71},  {11, 0, 1, 72},   {11, 1, 1, 71},  {11, 2, 2, 69},   {12, 0, 1.5, 77},
      {12, 1.5, 0.5, 76}, {12, 2, 1, 74},  {12, 3, 1, 69},   {13, 0, 1, 71},  {13, 1, 1, 74},   {13, 2, 2, 79},
      {14, 0, 2, 76},   {14, 2, 1, 72},    {14, 3, 1, 71},   {15, 0, 2.5, 69}};
  // Each note stops 661 samples early to separate it from the next. The lengths are unsigned, so a
  // note must last longer than that; half a beat is 7875 samples.
  for (const Note &T : Tune)
    leadNote(M, at(T.Bar, T.Beat), at(T.Bar, T.Beat + T.Len) - at(T.Bar, T.Beat) - size_t(0.03 * Rate),
             midiFreq(T.Midi), 0.11);

  // Reverb, then the fades at both ends, then a common gain.
  Reverb RL(0), RR(46);
  std::vector<double> L(N), R(N);
  for (size_t I = 0; I < N; ++I) {
    L[I] = M.L[I] + 0.35 * RL(M.L[I]);
    R[I] = M.R[I] + 0.35 * RR(M.R[I]);
  }
  const double FadeIn = 0.02 * Rate, FadeOut = 2.5 * Rate;
  double Peak = 0;
  for (size_t I = 0; I < N; ++I) {
    double G = std::min(1.0, I / FadeIn);
    const double Left = double(N - 1 - I);
    if (Left < FadeOut) {
      const double X = Left / FadeOut;
      // The smooth curve has no corner at either end: halfway through the fade the gain is 0.5,
      // and at the last sample it is 0.
      G *= X * X * (3 - 2 * X);
    }
    L[I] *= G;
    R[I] *= G;
    // The peak is taken after the fades and across both channels, so one common gain keeps the
    // stereo balance and brings the loudest sample to 0.85 of full scale.
    Peak = std::max(Peak, std::max(std::abs(L[I]), std::abs(R[I])));
  }
  const double Gain = 0.85 / Peak;
  std::vector<int16_t> Out(N * 2);
  for (size_t I = 0; I < N; ++I) {
    Out[2 * I] = toSample(L[I] * Gain);
    Out[2 * I + 1] = toSample(R[I] * Gain);
  }
  return Out;
}

} // namespace mk
