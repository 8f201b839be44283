/*
 * Keeps marked symbols visible even in libraries built with hidden visibility.
 */
#pragma once
#define MODULEHUB_API __attribute__((visibility("default")))
