/*
 * Counts down by frame time; enabling the object again starts the full time over.
 */
#include "play/VideoHintHabisText.h"

#include "platform/Engine.h"
#include "platform/GameObject.h"

void VideoHintHabisText::OnEnable() { _life = kLifeSeconds; }

void VideoHintHabisText::Update() {
  _life -= platform::Time::deltaTime();
  if (_life <= 0.0f) gameObject()->SetActive(false);
}
