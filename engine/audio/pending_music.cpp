// Scaffold until the music lands: delete when replaced.
#include "audio/music.h"
Music::~Music() {}
bool Music::Init(uintptr_t) { return false; }
void Music::Load(const char*) {}
void Music::Play() {}
float Music::GetPosition() const { return 0; }
void Music::Release() {}
void Music::Pause() {}
void Music::Resume() {}
uint32_t Music::GetLevel() const { return 0; }
// Returns 0 without writing to the buffer, so afterwards it still holds whatever the caller had
// put there; GetData below does the same with its own buffer.
uint32_t Music::GetSpectrum(float*, uint32_t) const { return 0; }
uint32_t Music::GetData(void*, uint32_t) const { return 0; }
float Music::GetLength() const { return 0; }
void Music::SeekBack(float) {}
void Music::SeekForward(float) {}
